#include "app/program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "base/companion_folder.h"

namespace quendry {

QString ProgramFolder() {
  const QByteArray executable_folder = QFile::encodeName(QCoreApplication::applicationDirPath());
  return QFile::decodeName(
      QByteArray::fromStdString(CompanionFolder(executable_folder.toStdString())));
}

// Many Linux desktops have no desktop folder; proposing one that does not exist would make
// the first run fail, so the home folder stands in for it.
QString DesktopFolderPath() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
  return folder.endsWith('/') ? folder : folder + '/';
}

}  // namespace quendry
