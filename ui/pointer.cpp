/*
 * Maps each pointer code to a Qt cursor; kDefault and kArrow both give the arrow, and a value
 * outside the enum also falls through to the arrow.
 */
#include "ui/pointer.h"

namespace quendry {

QCursor CursorFor(PointerCode code, const QCursor* custom) {
  switch (code) {
    case PointerCode::kDefault:
    case PointerCode::kArrow:
      return QCursor(Qt::ArrowCursor);
    case PointerCode::kHourglass:
      return QCursor(Qt::WaitCursor);
    case PointerCode::kCustom:
      return custom != nullptr ? *custom : QCursor(Qt::PointingHandCursor);
  }
  return QCursor(Qt::ArrowCursor);
}

}  // namespace quendry
