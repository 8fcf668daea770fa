#pragma once

#include <QFontMetrics>
#include <QProgressBar>
#include <algorithm>

namespace quendry {

// A progress bar that shows its text exactly as set: no "%p", "%v" or "%m" placeholders,
// so a file name holding "%" shows as it is. A text too wide for the bar loses its middle,
// so its start ("Processing: ") and its end (the end of a file name) both stay in view.
class PlainTextProgressBar final : public QProgressBar {
 public:
  using QProgressBar::QProgressBar;
  QString text() const override {
    return fontMetrics().elidedText(format(), Qt::ElideMiddle,
                                    std::max(0, width() - 2 * kTextMarginPx));
  }

 private:
  // Room between the text and the bar's ends, for the frame and a little air.
  static constexpr int kTextMarginPx = 8;
};

}  // namespace quendry
