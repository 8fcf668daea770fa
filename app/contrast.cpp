/*
 * Computes the contrast ratio of two colours from their relative luminance, with each channel
 * first taken back from gamma-encoded sRGB to linear light.
 */
#include "app/contrast.h"

#include <algorithm>
#include <cmath>

namespace quendry {

namespace {

double Linear(double channel) {
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double RelativeLuminance(const QColor& colour) {
  return 0.2126 * Linear(colour.redF()) + 0.7152 * Linear(colour.greenF()) +
         0.0722 * Linear(colour.blueF());
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
  const double first = RelativeLuminance(a);
  const double second = RelativeLuminance(b);
  // Black and white give (1 + 0.05) / (0 + 0.05) = 21, and equal colours give 1, whichever
  // argument is the lighter one.
  return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

}  // namespace quendry
