#pragma once

#include <QString>
#include <utility>

namespace quendry {

// The keys of the per-user settings, exactly as stored.
namespace setting_key {
inline constexpr char kCombo1[] = "Combo1";
inline constexpr char kText1[] = "Text1";
inline constexpr char kText2[] = "Text2";
inline constexpr char kLastFolderDot[] = "LastFolderDot";
inline constexpr char kLastFolder[] = "LastFolder";
inline constexpr char kExtension[] = "Extension";
inline constexpr char kSnapshot[] = "Snapshot";
// The sizes the user last gave the file dialogs, as "WIDTHxHEIGHT".
inline constexpr char kOpenFilesDialogSize[] = "OpenFilesDialogSize";
inline constexpr char kFolderDialogSize[] = "FolderDialogSize";
}  // namespace setting_key

// Named text values kept per user under Ostrafell / Quendry. Every write reaches the file
// at once, so the program can end at any moment without losing a value. An empty value
// and an absent key stay distinct.
class SettingsStore {
 public:
  // The store of the current user: Ostrafell/Quendry.conf in the configuration folder.
  static QString DefaultPath();

  explicit SettingsStore(QString file_path) : file_path_(std::move(file_path)) {}
  virtual ~SettingsStore() = default;

  const QString& file_path() const { return file_path_; }

  // The stored text, or default_value when the key was never written.
  virtual QString ReadSetting(const QString& key, const QString& default_value = {}) const;
  // Stores the value, replacing any earlier one. Throws std::runtime_error when the file
  // cannot be written.
  virtual void WriteSetting(const QString& key, const QString& value);

 private:
  QString file_path_;
};

}  // namespace quendry
