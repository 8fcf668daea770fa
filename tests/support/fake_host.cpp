/*
 * Records every message, question, prompt, dialog, opened folder and error report as a Shown
 * entry, in the order the code under test asks for them. Answers come from queues that the test
 * fills beforehand. An empty queue gives No, a cancelled prompt, an empty file list or an empty
 * folder. Error reports are built from kErrorReportTitle and ErrorReportText. PumpEvents counts
 * its calls and runs the test's hook in place of an event loop.
 */
#include "fake_host.h"

#include "base/error_report.h"
#include "ui/too_many_files.h"

namespace quendry {

namespace {

// When the queue has an entry, swap moves the front value into the result before pop_front
// discards the slot. Otherwise when_empty comes back unchanged.
template <class Queue, class Value>
Value Take(Queue& queue, Value when_empty) {
  if (!queue.empty()) {
    std::swap(when_empty, queue.front());
    queue.pop_front();
  }
  return when_empty;
}

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

std::vector<FakeHost::Shown> FakeHost::ErrorReports() const {
  std::vector<Shown> reports;
  for (const Shown& shown : shown_) {
    if (shown.kind == Kind::kErrorReport) reports.push_back(shown);
  }
  return reports;
}

void FakeHost::ShowMessage(const QString& text) {
  shown_.push_back({Kind::kMessage, title_, text, Icon::kNone, {}});
}

bool FakeHost::AskYesNo(const QString& text) {
  shown_.push_back({Kind::kQuestion, title_, text, Icon::kNone, {}});
  return Take(yes_no_, false);
}

std::optional<QString> FakeHost::PromptText(const QString& prompt, const QString& title,
                                            const QString& answer) {
  // An empty title falls back to the application title set earlier.
  shown_.push_back({Kind::kPrompt, title.isEmpty() ? title_ : title, prompt, Icon::kNone, answer});
  return Take(prompts_, std::optional<QString>());
}

QStringList FakeHost::ChooseOpenFiles(const QString& title, const QString& filter) {
  shown_.push_back({Kind::kOpenFiles, title, title, Icon::kNone, filter});
  // An empty queue yields an empty list, as a cancelled dialog would. A nullopt queued by
  // QueueTooManyFiles throws TooManyFilesSelected instead.
  const std::optional<QStringList> files = Take(open_files_, std::optional(QStringList()));
  if (!files) throw TooManyFilesSelected();
  return *files;
}

QString FakeHost::ChooseFolder(const QString& prompt, const QString& start_folder) {
  shown_.push_back({Kind::kFolder, title_, prompt, Icon::kNone, start_folder});
  return Take(folders_, QString());
}

void FakeHost::OpenFolder(const QString& path) {
  // Opening a folder has no dialog title, so an empty title is recorded.
  shown_.push_back({Kind::kOpenFolder, QString(), path, Icon::kNone, {}});
}

void FakeHost::PumpEvents() {
  // The count rises before the hook runs, so a hook that reads pump_count sees its own call
  // included.
  ++pump_count_;
  if (on_pump_) on_pump_();
}

void FakeHost::ShowErrorReport(std::string_view location, int step, std::string_view failure_text) {
  shown_.push_back({Kind::kErrorReport,
                    FromUtf8(kErrorReportTitle),
                    FromUtf8(ErrorReportText(failure_text, location, step)),
                    Icon::kWarning,
                    {}});
}

}  // namespace quendry
