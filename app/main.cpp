#include <QApplication>

#include "app/form1.h"
#include "app/program_folder.h"
#include "app/run_handler.h"
#include "app/signal_closer.h"
#include "base/stop_signal_pipe.h"
#include "ui/qt_host.h"
#include "ui/settings_store.h"

int main(int argc, char* argv[]) {
  quendry::IgnoreFileSizeSignal();
  QApplication application(argc, argv);
  // Lets Wayland desktops match the window to its desktop entry and icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.ostrafell.Quendry"));
  quendry::SettingsStore settings(quendry::SettingsStore::DefaultPath());
  quendry::QtHost host(settings);
  quendry::Form1 form(host, settings, quendry::ProgramFolder());
  const quendry::SignalCloser signal_closer(form);
  // A signal during start-up cancels what is under way (recording the sample list, a
  // message box) and ends the program before the window shows.
  quendry::RunHandler([&] { form.Form_Load(); });
  if (signal_closer.signal() != 0) return 128 + signal_closer.signal();
  form.ShowCentred();
  const int status = QApplication::exec();
  return signal_closer.signal() == 0 ? status : 128 + signal_closer.signal();
}
