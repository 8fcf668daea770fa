#include "app/signal_closer.h"

namespace quendry {

SignalCloser::SignalCloser(QWidget& window) : notifier_(pipe_.fd(), QSocketNotifier::Read) {
  connect(&notifier_, &QSocketNotifier::activated, this, [this, &window] {
    const int number = pipe_.Next();
    if (signal_ == 0) signal_ = number;
    window.close();
  });
}

}  // namespace quendry
