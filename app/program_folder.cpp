#include "app/program_folder.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <stdexcept>

#include "app/companion_folder.h"

namespace quendry {

QString ProgramFolder() {
  const QByteArray executable_folder = QFile::encodeName(QCoreApplication::applicationDirPath());
  return QFile::decodeName(
      QByteArray::fromStdString(CompanionFolder(executable_folder.toStdString())));
}

QString DesktopFolderPath() {
  const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  if (desktop.isEmpty()) throw std::runtime_error("The desktop folder cannot be found");
  return desktop.endsWith('/') ? desktop : desktop + '/';
}

}  // namespace quendry
