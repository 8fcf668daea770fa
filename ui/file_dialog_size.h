#pragma once

#include <QSize>
#include <QString>

class QFileDialog;

namespace quendry {

class SettingsStore;

// A file or folder dialog opens at the size the user last gave it, kept in the settings
// store under key, else at one that shows its side bar and every column whole; either way
// no larger than the screen.
class FileDialogSize {
 public:
  // Sizes dialog, whose controls already have their final font. store may be null: no
  // size is remembered then.
  FileDialogSize(QFileDialog& dialog, SettingsStore* store, QString key);

  // Keeps the size the user gave the dialog, if any, for the next time.
  void Remember();

 private:
  QFileDialog& dialog_;
  SettingsStore* store_;
  QString key_;
  QSize opened_at_;
};

}  // namespace quendry
