#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

#include "base/stop_signal_pipe.h"

namespace quendry {

// Turns the first SIGINT, SIGTERM or SIGHUP into a stop request, taken in a thread of its
// own; later ones are absorbed. When the system gives no thread, the run's yields take the
// signal instead (PollStopSignal), and alone() says so. One object at a time.
class SignalStop {
 public:
  // Starts a thread running body; throws std::system_error when the system gives none.
  using ThreadStarter = std::function<std::jthread(std::function<void()> body)>;

  explicit SignalStop(const ThreadStarter& start_thread = StartThread);
  ~SignalStop();
  SignalStop(const SignalStop&) = delete;
  SignalStop& operator=(const SignalStop&) = delete;

  std::stop_token token() const { return source_.get_token(); }
  // The signal taken, or 0.
  int signal() const { return signal_.load(); }
  // No thread watches for signals: the run's yields look for them.
  bool alone() const { return !watcher_.joinable(); }
  // Takes a signal that waits, without waiting for one.
  void Poll();

 private:
  static std::jthread StartThread(std::function<void()> body) { return std::jthread(body); }
  void Take(int number);

  StopSignalPipe pipe_;
  std::stop_source source_;
  std::atomic<int> signal_{0};
  std::mutex poll_mutex_;  // one reader of the pipe at a time
  std::jthread watcher_;   // last: started once the rest exists
};

// Takes a stop signal that waits when no thread watches for them; the run's yields call it.
void PollStopSignal();

}  // namespace quendry
