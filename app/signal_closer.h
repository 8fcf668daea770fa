#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QWidget>

#include "base/stop_signal_pipe.h"

namespace quendry {

// Closes a window when SIGINT, SIGTERM or SIGHUP arrives, as the user's close does: work
// under way stops at its next yield without a trace, and the program ends, with 128 plus
// the signal's number from QApplication::exec. The signal also ends every event loop then
// running, a message box's or a dialog's included; one that arrives before the main loop
// runs (during start-up) leaves signal() set for the program to end on.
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
