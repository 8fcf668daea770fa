#include "app/signal_closer.h"

#include <QCoreApplication>

namespace quendry {

SignalCloser::SignalCloser(QWidget& window) : notifier_(pipe_.fd(), QSocketNotifier::Read) {
  connect(&notifier_, &QSocketNotifier::activated, this, [this, &window] {
    const int number = pipe_.Next();
    if (signal_ == 0) signal_ = number;
    window.close();
    // A message box or dialog runs an event loop of its own and may refuse to close, and
    // before the main loop runs nothing would quit it: every loop running now ends here,
    // and any started after returns at once.
    QCoreApplication::exit(128 + signal_);
  });
}

}  // namespace quendry
