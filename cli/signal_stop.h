#pragma once

#include <atomic>
#include <stop_token>
#include <thread>

#include "base/stop_signal_pipe.h"

namespace quendry {

// Turns the first SIGINT, SIGTERM or SIGHUP into a stop request, taken in a thread of its
// own; later ones are absorbed.
class SignalStop {
 public:
  SignalStop();
  ~SignalStop();
  SignalStop(const SignalStop&) = delete;
  SignalStop& operator=(const SignalStop&) = delete;

  std::stop_token token() const { return source_.get_token(); }
  // The signal taken, or 0.
  int signal() const { return signal_.load(); }

 private:
  StopSignalPipe pipe_;
  std::stop_source source_;
  std::atomic<int> signal_{0};
  std::jthread watcher_;  // last: started once the rest exists
};

}  // namespace quendry
