#pragma once

#include <QTreeWidget>

namespace quendry {

// A list that shows it has the keyboard focus even with no entry to carry the mark: an
// empty list draws the focus frame around its area.
class ListWithFocusMark final : public QTreeWidget {
 public:
  using QTreeWidget::QTreeWidget;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
};

}  // namespace quendry
