#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "ui/host.h"

namespace quendry {

// A scripted host: answers come from queues (a question with none queued gets No, a
// prompt or dialog gets Cancel), and everything shown is recorded.
class FakeHost final : public Host {
 public:
  enum class Kind { kMessage, kQuestion, kPrompt, kOpenFiles, kFolder, kOpenFolder, kErrorReport };
  enum class Icon { kNone, kWarning };

  struct Shown {
    Kind kind;
    QString title;
    QString text;  // the message, question, prompt, report, dialog title or folder opened
    Icon icon = Icon::kNone;
    QString preset;  // the prompt's answer, the folder dialog's start folder, the file filter
  };

  void QueueYesNo(bool yes) { yes_no_.push_back(yes); }
  void QueuePromptAnswer(std::optional<QString> answer) { prompts_.push_back(std::move(answer)); }
  void QueueOpenFiles(QStringList files) { open_files_.push_back(std::move(files)); }
  // The next open-files dialog reports a selection too large for it.
  void QueueTooManyFiles() { open_files_.push_back(std::nullopt); }
  void QueueFolder(QString folder) { folders_.push_back(std::move(folder)); }
  void SetCursorPosition(QPoint position) { cursor_ = position; }
  // Runs at every PumpEvents, in place of the event loop.
  void SetOnPump(std::function<void()> on_pump) { on_pump_ = std::move(on_pump); }

  const std::vector<Shown>& shown() const { return shown_; }
  std::vector<Shown> ErrorReports() const;
  int pump_count() const { return pump_count_; }

  void SetApplicationTitle(const QString& title) override { title_ = title; }
  QString ApplicationTitle() const override { return title_; }
  void ShowMessage(const QString& text) override;
  bool AskYesNo(const QString& text) override;
  std::optional<QString> PromptText(const QString& prompt, const QString& title,
                                    const QString& answer) override;
  QStringList ChooseOpenFiles(const QString& title, const QString& filter) override;
  QString ChooseFolder(const QString& prompt, const QString& start_folder) override;
  void OpenFolder(const QString& path) override;
  QPoint CursorPosition() const override { return cursor_; }
  void PumpEvents() override;
  void ShowErrorReport(std::string_view location, int step, std::string_view failure_text) override;

 private:
  QString title_;
  std::deque<bool> yes_no_;
  std::deque<std::optional<QString>> prompts_;
  std::deque<std::optional<QStringList>> open_files_;
  std::deque<QString> folders_;
  QPoint cursor_;
  std::function<void()> on_pump_;
  std::vector<Shown> shown_;
  int pump_count_ = 0;
};

}  // namespace quendry
