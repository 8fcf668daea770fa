#pragma once

#include <stop_token>
#include <utility>

#include "base/cancelled.h"
#include "base/signal_stop.h"
#include "base/yield_hook.h"

namespace quendry {

// The yield hook of work that can be stopped: throws Cancelled once a stop is requested,
// so the work stops there and cleans up as after any failure. With no thread watching for
// stop signals, it looks for one itself.
class StopYield final : public YieldHook {
 public:
  explicit StopYield(std::stop_token stop) : stop_(std::move(stop)) {}

  void Yield() override {
    PollStopSignal();
    if (stop_.stop_requested()) throw Cancelled();
  }

 private:
  std::stop_token stop_;
};

}  // namespace quendry
