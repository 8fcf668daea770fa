#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QWidget>

#include "base/stop_signal_pipe.h"

namespace quendry {

// Closes a window when SIGINT, SIGTERM or SIGHUP arrives, as the user's close does: work
// under way stops at its next yield without a trace, and the program ends.
class SignalCloser final : public QObject {
 public:
  explicit SignalCloser(QWidget& window);

  // The signal that closed the window, or 0.
  int signal() const { return signal_; }

 private:
  StopSignalPipe pipe_;
  QSocketNotifier notifier_;
  int signal_ = 0;
};

}  // namespace quendry
