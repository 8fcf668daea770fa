#pragma once

#include <QProgressBar>

namespace quendry {

// A progress bar that shows its text exactly as set: no "%p", "%v" or "%m" placeholders,
// so a file name holding "%" shows as it is.
class PlainTextProgressBar final : public QProgressBar {
 public:
  using QProgressBar::QProgressBar;
  QString text() const override { return format(); }
};

}  // namespace quendry
