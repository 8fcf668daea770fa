#include "app/wheel_needs_focus.h"

#include <QEvent>
#include <QWidget>

namespace quendry {

WheelNeedsFocus::WheelNeedsFocus(QWidget* control) : QObject(control), control_(control) {
  control->setFocusPolicy(Qt::StrongFocus);
  control->installEventFilter(this);
}

bool WheelNeedsFocus::eventFilter(QObject* watched, QEvent* event) {
  if (watched == control_ && event->type() == QEvent::Wheel && !control_->hasFocus()) {
    event->ignore();  // left to the controls below, as if this one took no wheel
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace quendry
