#include "ui/typed_names_file_dialog.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <algorithm>

namespace quendry {

namespace {

// "~" and "~/..." stand for the home folder, as the dialog takes them.
QString HomeExpanded(const QString& name) {
  if (name == QLatin1String("~") || name.startsWith(QLatin1String("~/"))) {
    return QDir::homePath() + name.mid(1);
  }
  return name;
}

}  // namespace

TypedNamesFileDialog::TypedNamesFileDialog(QWidget* owner, const QString& title,
                                           const QString& filter)
    : QFileDialog(owner, title, QString(), filter) {
  setOption(QFileDialog::DontUseNativeDialog);
  setFileMode(QFileDialog::ExistingFiles);
}

QStringList TypedNamesFileDialog::PickedFiles() const {
  return typed_.isEmpty() ? selectedFiles() : typed_;
}

// The dialog itself would refuse a name that names nothing with a "File not found" box.
void TypedNamesFileDialog::accept() {
  const QDir folder = directory();
  QStringList paths;
  for (const QString& name : TypedNames()) paths << folder.absoluteFilePath(HomeExpanded(name));
  const bool all_exist = std::all_of(paths.begin(), paths.end(),
                                     [](const QString& path) { return QFileInfo::exists(path); });
  if (paths.isEmpty() || all_exist) {
    QFileDialog::accept();
    return;
  }
  typed_ = paths;
  QDialog::accept();
}

// The names in the name box: the whole text, or each name in double quotes when it holds
// several. The box shows the names of the files picked with the mouse the same way.
QStringList TypedNamesFileDialog::TypedNames() const {
  const auto* box = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  const QString text = box != nullptr ? box->text() : QString();
  if (!text.contains(QLatin1Char('"'))) return text.isEmpty() ? QStringList() : QStringList{text};
  const QStringList parts = text.split(QLatin1Char('"'));
  QStringList names;
  for (qsizetype i = 1; i < parts.size(); i += 2) {
    if (!parts[i].isEmpty()) names << parts[i];
  }
  return names;
}

}  // namespace quendry
