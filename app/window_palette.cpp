#include "app/window_palette.h"

#include <QColor>
#include <limits>

#include "app/contrast.h"

namespace quendry {

namespace {

// Styles draw selections and progress with lighter shades of the selection colour, so it
// aims well above the minimum.
constexpr double kSelectionContrast = 7.0;

bool ReadableOnWhite(const QPalette& palette) {
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    if (ContrastRatio(palette.color(QPalette::Active, role), Qt::white) < kReadableContrast) {
      return false;
    }
  }
  return true;
}

}  // namespace

QPalette WindowPalette(const QPalette& desktop, const QPalette& light) {
  QPalette palette = ReadableOnWhite(desktop) ? desktop : light;
  // Every role is the window's own, none left to follow the desktop's palette.
  palette.setResolveMask(std::numeric_limits<QPalette::ResolveMask>::max());
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::HighlightedText, Qt::white);
    QColor highlight = palette.color(group, QPalette::Highlight);
    // A few steps reach black at worst, which is readable under white.
    while (ContrastRatio(highlight, Qt::white) < kSelectionContrast) {
      highlight = highlight.darker(115);
    }
    palette.setColor(group, QPalette::Highlight, highlight);
  }
  return palette;
}

}  // namespace quendry
