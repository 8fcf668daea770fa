#pragma once

namespace quendry {

// Called between small pieces of long work so that a window can stay responsive.
// Implementations decide cheaply whether to really let the event loop run; they may
// throw to abandon the work (the caller then cleans up as after any failure).
class YieldHook {
 public:
  virtual ~YieldHook() = default;
  virtual void Yield() = 0;
};

// For callers that never need to yield (the command line, tests).
class NoYield final : public YieldHook {
 public:
  void Yield() override {}
};

}  // namespace quendry
