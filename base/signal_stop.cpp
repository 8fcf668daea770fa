#include "base/signal_stop.h"

#include <system_error>

namespace quendry {
namespace {

// The stop whose signals the yields take, when it has no thread of its own.
std::atomic<SignalStop*> polled_stop{nullptr};

}  // namespace

SignalStop::SignalStop(const ThreadStarter& start_thread) {
  try {
    watcher_ = start_thread([this] {
      const int number = pipe_.Next();
      if (number != 0) Take(number);
    });
  } catch (const std::system_error&) {
    polled_stop.store(this);
  }
}

SignalStop::~SignalStop() {
  polled_stop.store(nullptr);
  pipe_.Wake();
}

void SignalStop::Take(int number) {
  signal_.store(number);
  source_.request_stop();
}

void SignalStop::Poll() {
  const std::unique_lock lock(poll_mutex_, std::try_to_lock);
  if (!lock.owns_lock() || signal_.load() != 0) return;
  if (const int number = pipe_.Poll(); number != 0) Take(number);
}

void PollStopSignal() {
  if (SignalStop* stop = polled_stop.load(std::memory_order_relaxed)) stop->Poll();
}

}  // namespace quendry
