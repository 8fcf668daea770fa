#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QTreeWidget;

namespace quendry {

class FileListWindow;

// The three ways of adding files to the window's list: the open-files dialog ("Add XML Files"),
// a whole folder tree by extension ("Add All XML Files In Folder") and a drop of files and
// folders. Each only appends; what the list already holds is never looked at.
class FileAdders : public QObject {
  Q_OBJECT

 public:
  // Takes the drops on the window's list; the window wires its buttons to the handlers below.
  FileAdders(FileListWindow& window, QObject* parent);

  void PushButton1_Click();
  void PushButton5_Click();
  // Each folder adds its whole tree, walked by itself; anything else is added unchanged.
  void ListView1_OLEDragDrop(const QStringList& paths);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void AddFolderTree(const QString& root, const QString& pattern);
  void Append(const QString& path);

  FileListWindow& window_;
  QTreeWidget* list_;
};

}  // namespace quendry
