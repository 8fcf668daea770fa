/*
 * Redirects HOME and the XDG folders into subfolders of a given root through environment
 * variables. Names the assets folder from the QUENDRY_SOURCE_DIR macro.
 */
#include "user_folders.h"

#include <QDir>
#include <QFile>

namespace quendry {

void IsolateUserFolders(const QString& root) {
  const QDir dir(root);
  for (const char* name : {"home", "config", "data", "cache", "runtime"}) dir.mkpath(name);
  // The runtime folder is limited to its owner (0700), the mode the XDG base directory rules
  // require of it.
  QFile::setPermissions(dir.filePath("runtime"),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  qputenv("HOME", QFile::encodeName(dir.filePath("home")));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config")));
  qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
  qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath("cache")));
  qputenv("XDG_STATE_HOME", QFile::encodeName(dir.filePath("state")));
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.filePath("runtime")));
}

QString SourceAssetsFolder() { return QStringLiteral(QUENDRY_SOURCE_DIR "/assets"); }

}  // namespace quendry
