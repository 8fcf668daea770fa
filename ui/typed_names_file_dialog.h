#pragma once

#include <QFileDialog>
#include <QStringList>

namespace quendry {

// An open-files dialog that takes the names typed into it whether or not such files exist
// (the run reports a missing one as a failed file), several at once too. Names that all
// exist, and a folder typed to open it, are the dialog's as usual.
class TypedNamesFileDialog final : public QFileDialog {
 public:
  TypedNamesFileDialog(QWidget* owner, const QString& title, const QString& filter);

  // The full paths picked or typed.
  QStringList PickedFiles() const;

  void accept() override;

 private:
  QStringList TypedNames() const;

  QStringList typed_;
};

}  // namespace quendry
