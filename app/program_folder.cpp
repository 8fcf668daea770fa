#include "app/program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <stdexcept>

namespace quendry {

namespace {

bool HoldsCompanionFiles(const QString& folder) {
  for (const char* name : {"x/o.cjs", "HAND-M.CUR", "drag.ico", "Samples"}) {
    if (QFileInfo::exists(folder + '/' + QLatin1String(name))) return true;
  }
  return false;
}

}  // namespace

QString ProgramFolder() {
  const QString executable_folder = QCoreApplication::applicationDirPath();
  const QString installed = QDir::cleanPath(executable_folder + "/../share/quendry");
  if (!HoldsCompanionFiles(executable_folder) && HoldsCompanionFiles(installed)) {
    return installed;
  }
  return executable_folder;
}

QString DesktopFolderPath() {
  const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  if (desktop.isEmpty()) throw std::runtime_error("The desktop folder cannot be found");
  return desktop.endsWith('/') ? desktop : desktop + '/';
}

}  // namespace quendry
