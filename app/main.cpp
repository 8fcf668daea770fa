#include <QApplication>

#include "app/form1.h"
#include "app/program_folder.h"
#include "app/qt_host.h"
#include "app/settings_store.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  // Lets Wayland desktops match the window to its desktop entry and icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.ostrafell.Quendry"));
  quendry::QtHost host;
  quendry::SettingsStore settings(quendry::SettingsStore::DefaultPath());
  quendry::Form1 form(host, settings, quendry::ProgramFolder());
  form.Form_Load();
  form.ShowCentred();
  return QApplication::exec();
}
