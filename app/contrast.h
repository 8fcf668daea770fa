#pragma once

#include <QColor>

namespace quendry {

// The contrast ratio of two colours as the web's accessibility guidelines define it, from
// 1 (none) to 21 (black on white). Text needs at least kReadableContrast.
double ContrastRatio(const QColor& a, const QColor& b);

inline constexpr double kReadableContrast = 4.5;

}  // namespace quendry
