// Times the window's batch run, offscreen, and the longest wait between two turns of its
// event loop. Takes quendry-cli's arguments (-j, -q and --dry-run are ignored):
//   window_run_bench -p OP [-t TEXT] [-n N] [-e EXT] -o DIR PATH...
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/form1.h"
#include "base/error_report.h"
#include "cli/cli_options.h"
#include "cli/usage_error.h"
#include "filelist/input_list.h"
#include "text/locale_text.h"
#include "ui/qt_host.h"
#include "ui/settings_store.h"

namespace quendry {
namespace {

// Lets the event loop run as the real window does; answers every dialog at once.
class BenchHost final : public Host {
 public:
  explicit BenchHost(std::optional<QString> row_number) : row_number_(std::move(row_number)) {}

  void SetApplicationTitle(const QString& title) override { real_.SetApplicationTitle(title); }
  QString ApplicationTitle() const override { return real_.ApplicationTitle(); }
  void ShowMessage(const QString& text) override { messages_.push_back(text); }
  bool AskYesNo(const QString&) override { return false; }
  std::optional<QString> PromptText(const QString&, const QString&, const QString&) override {
    return row_number_;
  }
  QStringList ChooseOpenFiles(const QString&, const QString&) override { return {}; }
  QString ChooseFolder(const QString&, const QString&) override { return {}; }
  void OpenFolder(const QString&) override {}
  QPoint CursorPosition() const override { return {}; }
  void PumpEvents() override { real_.PumpEvents(); }
  void ShowErrorReport(std::string_view location, int step, std::string_view failure) override {
    ++reports_;
    std::cerr << ErrorReportText(failure, location, step) << '\n';
  }

  const std::vector<QString>& messages() const { return messages_; }
  int reports() const { return reports_; }

 private:
  QtHost real_;
  std::optional<QString> row_number_;
  std::vector<QString> messages_;
  int reports_ = 0;
};

// user: a folder of the bench's own for the window's settings.
int Run(const CliOptions& options, const QTemporaryDir& user) {
  NoYield no_yield;
  const InputList listed = ListInputFiles(options.paths, options.walk, no_yield, nullptr);
  for (const std::string& failure : listed.failures) std::cerr << failure << '\n';

  SettingsStore settings(user.filePath("Quendry.conf"));
  BenchHost host(QString::number(options.line_number));
  Form1 form(host, settings, user.path());
  form.SetSampleRecorder({});
  form.Form_Load();
  form.findChild<QComboBox*>("Combo1")->setCurrentIndex(static_cast<int>(options.operation));
  // The window wants a condition text for every operation; 4 and 5 ignore it.
  form.findChild<QLineEdit*>("Text1")->setText(
      options.conditions.empty() ? QStringLiteral("-")
                                 : QString::fromStdString(options.conditions.front()));
  form.findChild<QLineEdit*>("Text2")->setText(QString::fromStdString(options.output_folder));
  for (std::size_t i = 0; i < listed.files.size(); ++i) {
    new QTreeWidgetItem(form.findChild<QTreeWidget*>("ListView1"),
                        {QString::fromStdString(listed.files[i].path)});
  }

  // A zero timer fires at every turn of the event loop, also inside the run's yields.
  QElapsedTimer clock;
  qint64 last_turn_ns = 0;
  qint64 longest_gap_ns = 0;
  long turns = 0;
  bool running = false;
  const auto turn = [&] {
    const qint64 now = clock.nsecsElapsed();
    if (running) longest_gap_ns = std::max(longest_gap_ns, now - last_turn_ns);
    last_turn_ns = now;
    ++turns;
  };
  QTimer turn_timer;
  turn_timer.setInterval(0);
  QObject::connect(&turn_timer, &QTimer::timeout, turn);
  double seconds = 0;
  QTimer::singleShot(0, [&] {
    turn_timer.start();
    clock.start();
    turns = 0;
    running = true;
    form.findChild<QPushButton*>("PushButton8")->click();
    turn();
    running = false;
    seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    QCoreApplication::quit();
  });
  QApplication::exec();

  std::printf("window run: %zu files in %.3f s; longest event-loop gap %.1f ms over %ld turns\n",
              listed.files.size(), seconds, static_cast<double>(longest_gap_ns) / 1e6, turns);
  const bool done = !host.messages().empty() && host.messages().back() == "Done.";
  if (!done) {
    for (const QString& message : host.messages()) {
      std::cerr << "window_run_bench: " << message.toStdString() << '\n';
    }
  }
  return done && host.reports() == 0 && listed.failures.empty() ? 0 : 1;
}

}  // namespace
}  // namespace quendry

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Settings, and a runtime folder where the session has none, away from the real user's.
  const QTemporaryDir user;
  if (!user.isValid()) {
    std::cerr << "window_run_bench: no temporary folder\n";
    return 1;
  }
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(user.path()));
  }
  QApplication application(argc, argv);
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    const std::optional<quendry::CliOptions> options =
        quendry::ParseCliOptions(args, quendry::LocaleCharset(), std::cout);
    return options ? quendry::Run(*options, user) : 0;
  } catch (const quendry::UsageError& error) {
    std::cerr << "window_run_bench: " << error.what() << '\n';
    return 2;
  }
}
