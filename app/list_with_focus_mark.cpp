/*
 * Paints the tree view as usual, then, when the view has focus and holds no entries, draws the
 * style's focus frame just inside the viewport's edge. Both focus handlers repaint the whole
 * viewport, so the frame appears on focus and is cleared on its loss.
 */
#include "app/list_with_focus_mark.h"

#include <QPainter>
#include <QStyleOptionFocusRect>

namespace quendry {

void ListWithFocusMark::paintEvent(QPaintEvent* event) {
  QTreeWidget::paintEvent(event);
  // A list with entries shows its focus in the usual way.
  if (!hasFocus() || topLevelItemCount() > 0) return;
  QPainter painter(viewport());
  QStyleOptionFocusRect option;
  option.initFrom(this);
  option.rect = viewport()->rect().adjusted(1, 1, -1, -1);
  option.backgroundColor = palette().color(QPalette::Base);
  style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

// The view repaints only its current entry as the focus comes and goes.
void ListWithFocusMark::focusInEvent(QFocusEvent* event) {
  QTreeWidget::focusInEvent(event);
  viewport()->update();
}

void ListWithFocusMark::focusOutEvent(QFocusEvent* event) {
  QTreeWidget::focusOutEvent(event);
  viewport()->update();
}

}  // namespace quendry
