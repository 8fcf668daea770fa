#pragma once

#include <QObject>
#include <QPersistentModelIndex>
#include <QPoint>
#include <Qt>

class QDragMoveEvent;
class QTreeWidget;
class QTreeWidgetItem;

namespace quendry {

class FileListWindow;

// What the user does to the window's file list directly: moving an entry by dragging it with
// the mouse, removing the selected entry (Delete key, double-click), Clear List, and
// refusing drags that carry no local files. Entries are nothing but path texts.
class FileListView : public QObject {
  Q_OBJECT

 public:
  // Takes the events of the window's list; the window wires Clear List to PushButton7_Click.
  FileListView(FileListWindow& window, QObject* parent);

  // Moving an entry: a press anywhere on the list arms the move, a click on an entry picks
  // the entry whose text moves, each move swaps that text with the entry under the mouse.
  void ListView1_MouseDown();
  void ListView1_ItemClick();
  void ListView1_MouseMove(QPoint position);
  void ListView1_MouseUp();

  // Removing the selected entry (Delete with any shift state, or a double-click) and Clear
  // List; both refused while the window is busy.
  void ListView1_KeyDown(int key);
  void ListView1_DblClick();
  void PushButton7_Click();

  // Refuses a drag that carries no local files; one that does is taken as a copy.
  void ListView1_OLEDragOver(QDragMoveEvent* event);

  bool list_mouse_down() const { return list_mouse_down_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QTreeWidgetItem* moving_item() const;
  void RemoveSelectedEntry();
  void ScrollAlong(int row);

  FileListWindow& window_;
  QTreeWidget* list_;
  bool list_mouse_down_ = false;
  bool moved_since_press_ = false;
  // Follows its entry; becomes invalid once that entry is removed.
  QPersistentModelIndex moving_item_;
};

}  // namespace quendry
