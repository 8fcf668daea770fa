#pragma once

#include <functional>
#include <utility>

#include "base/yield_hook.h"

namespace quendry {

// A yield hook that makes a call each time the work yields: where a test steps in mid-run.
class YieldCall final : public YieldHook {
 public:
  explicit YieldCall(std::function<void()> call) : call_(std::move(call)) {}
  void Yield() override { call_(); }

 private:
  std::function<void()> call_;
};

}  // namespace quendry
