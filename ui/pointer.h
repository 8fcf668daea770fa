#pragma once

#include <QCursor>

namespace quendry {

// The mouse-pointer codes of the window and its list. The window is busy exactly while
// its pointer is the hourglass.
enum class PointerCode {
  kDefault = 0,
  kArrow = 1,
  kHourglass = 11,
  kCustom = 99,
};

// The one place where pointer codes become Qt cursors. custom is the picture for kCustom;
// without one the pointing hand stands in.
QCursor CursorFor(PointerCode code, const QCursor* custom);

}  // namespace quendry
