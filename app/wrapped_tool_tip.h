#pragma once

#include <QObject>

class QWidget;

namespace quendry {

// Shows a control's tooltip wrapped to the control's width and starting at its left edge,
// so a long tip neither runs past the control nor starts at the screen's edge.
class WrappedToolTip final : public QObject {
 public:
  // Watches control, which owns the filter; the text is the control's own tooltip.
  explicit WrappedToolTip(QWidget* control);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* control_;
};

}  // namespace quendry
