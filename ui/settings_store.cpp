#include "ui/settings_store.h"

#include <QSettings>
#include <stdexcept>

namespace quendry {

QString SettingsStore::DefaultPath() {
  return QSettings(QSettings::NativeFormat, QSettings::UserScope, "Ostrafell", "Quendry")
      .fileName();
}

// A fresh QSettings per call: it shares Qt's cached copy of the file, sees changes made by
// another copy of the program, and its status tells about this call alone.
QString SettingsStore::ReadSetting(const QString& key, const QString& default_value) const {
  QSettings settings(file_path_, QSettings::NativeFormat);
  settings.setFallbacksEnabled(false);
  if (!settings.contains(key)) return default_value;
  return settings.value(key).toString();
}

void SettingsStore::WriteSetting(const QString& key, const QString& value) {
  QSettings settings(file_path_, QSettings::NativeFormat);
  settings.setFallbacksEnabled(false);
  settings.setValue(key, value);
  settings.sync();
  if (settings.status() != QSettings::NoError) {
    throw std::runtime_error("Cannot save the setting " + key.toStdString() + " in " +
                             file_path_.toStdString());
  }
}

}  // namespace quendry
