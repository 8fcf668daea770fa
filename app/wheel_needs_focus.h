#pragma once

#include <QObject>

class QWidget;

namespace quendry {

// A control that takes the mouse wheel only while it has the focus: a chooser the pointer
// merely passes over must not change its choice. The wheel does not give it the focus either.
class WheelNeedsFocus final : public QObject {
 public:
  // Watches control, which owns the filter.
  explicit WheelNeedsFocus(QWidget* control);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* control_;
};

}  // namespace quendry
