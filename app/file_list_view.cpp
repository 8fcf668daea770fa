#include "app/file_list_view.h"

#include <QDragMoveEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeWidget>
#include <stdexcept>

#include "app/dropped_paths.h"
#include "app/file_list_window.h"
#include "ui/cursor_file.h"

namespace quendry {

namespace {

// Screen heights in pixels: a move with the mouse above the first scrolls the entry above
// into view, one at or below the second the entry below.
constexpr int kScrollUpAbove = 305;
constexpr int kScrollDownFrom = 365;

}  // namespace

FileListView::FileListView(FileListWindow& window, QObject* parent)
    : QObject(parent), window_(window), list_(&window.list()) {
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Entries move by the mouse handlers below, never by a system drag of the list's own.
  list_->setDragEnabled(false);
  list_->setAcceptDrops(true);
  list_->viewport()->setAcceptDrops(true);
  list_->viewport()->setMouseTracking(true);
  list_->viewport()->installEventFilter(this);
  list_->installEventFilter(this);
  connect(list_, &QTreeWidget::itemPressed, this, &FileListView::ListView1_ItemClick);
}

QTreeWidgetItem* FileListView::moving_item() const {
  return moving_item_.isValid() ? list_->itemFromIndex(moving_item_) : nullptr;
}

void FileListView::ListView1_MouseDown() {
  list_mouse_down_ = true;
  moved_since_press_ = false;
}

void FileListView::ListView1_ItemClick() {
  try {
    const QCursor drag = LoadCursorFile(window_.program_folder() + "/drag.ico");
    list_->setCursor(CursorFor(PointerCode::kCustom, &drag));
  } catch (const std::runtime_error&) {
    // Without a readable drag.ico the move goes on under the standard pointer.
    list_->setCursor(CursorFor(PointerCode::kDefault, nullptr));
  }
  const QList<QTreeWidgetItem*> selected = list_->selectedItems();
  moving_item_ = selected.isEmpty() ? QPersistentModelIndex()
                                    : QPersistentModelIndex(list_->indexFromItem(selected.front()));
}

// Only texts move: the entry under the mouse and the moving one swap theirs, so a fast
// move over several entries leaves those in between where they were.
void FileListView::ListView1_MouseMove(QPoint position) {
  if (!window_.IsBusy()) window_.SetMousePointer(PointerCode::kDefault);
  if (!list_mouse_down_) return;
  QTreeWidgetItem* target = list_->itemAt(position);
  QTreeWidgetItem* moving = moving_item();
  if (target == nullptr || moving == nullptr || target->text(0) == moving->text(0)) return;
  const QString moving_text = moving->text(0);
  moving->setText(0, target->text(0));
  target->setText(0, moving_text);
  moved_since_press_ = true;
  list_->setCurrentItem(target, 0, QItemSelectionModel::ClearAndSelect);
  moving_item_ = QPersistentModelIndex(list_->indexFromItem(target));
  ScrollAlong(list_->indexOfTopLevelItem(target));
}

// The screen position, not the list's, decides.
void FileListView::ScrollAlong(int row) {
  const int y = window_.host().CursorPosition().y();
  if (y < kScrollUpAbove) {
    if (row >= 1) list_->scrollToItem(list_->topLevelItem(row - 1));
  } else if (y >= kScrollDownFrom && row + 1 < list_->topLevelItemCount()) {
    list_->scrollToItem(list_->topLevelItem(row + 1));
  }
}

void FileListView::ListView1_MouseUp() {
  list_mouse_down_ = false;
  list_->setCursor(CursorFor(PointerCode::kArrow, nullptr));
}

void FileListView::ListView1_KeyDown(int key) {
  if (key == Qt::Key_Delete) RemoveSelectedEntry();
}

void FileListView::ListView1_DblClick() { RemoveSelectedEntry(); }

void FileListView::RemoveSelectedEntry() {
  if (window_.IsBusy() || list_->topLevelItemCount() == 0) return;
  const QList<QTreeWidgetItem*> selected = list_->selectedItems();
  if (selected.isEmpty()) return;
  delete list_->takeTopLevelItem(list_->indexOfTopLevelItem(selected.front()));
}

void FileListView::PushButton7_Click() {
  Trap trap = window_.MakeTrap("PushButton7_Click");
  if (trap.Test(1, [&] { return window_.IsBusy(); })) return;
  trap.Run(2, [&] { list_->clear(); });
}

void FileListView::ListView1_OLEDragOver(QDragMoveEvent* event) { AcceptFilesDrag(event); }

bool FileListView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_) {
    if (event->type() == QEvent::KeyPress) {
      ListView1_KeyDown(static_cast<QKeyEvent*>(event)->key());
    }
    return false;
  }
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      ListView1_MouseDown();
      return false;
    case QEvent::MouseMove:
      ListView1_MouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
      // While a move is armed the view must not drag a selection of its own.
      return list_mouse_down_;
    case QEvent::MouseButtonRelease: {
      // After a move the view would select whatever lies under the release; the moved
      // entry stays selected. A plain click is the view's as usual.
      const bool moved = moved_since_press_;
      ListView1_MouseUp();
      return moved;
    }
    case QEvent::MouseButtonDblClick:
      ListView1_DblClick();
      return true;
    case QEvent::DragEnter:
    case QEvent::DragMove:
      ListView1_OLEDragOver(static_cast<QDragMoveEvent*>(event));
      return true;
    default:
      return false;
  }
}

}  // namespace quendry
