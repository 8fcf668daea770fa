#pragma once

#include "base/cancelled.h"
#include "base/yield_hook.h"
#include "ui/host.h"

namespace quendry {

// The yield hook of long work started from the window: lets the event loop run, and once
// the window has been closed throws Cancelled so the work stops at once.
class HostYield final : public YieldHook {
 public:
  explicit HostYield(Host& host) : host_(host) {}

  void Yield() override {
    if (!cancelled_) host_.PumpEvents();
    if (cancelled_) throw Cancelled();
  }

  void Cancel() { cancelled_ = true; }
  bool cancelled() const { return cancelled_; }

 private:
  Host& host_;
  bool cancelled_ = false;
};

}  // namespace quendry
