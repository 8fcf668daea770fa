/*
 * Checks that SignalStop, when its thread starter refuses to start a thread, still turns a raised
 * signal into cancellation of StopYield::Yield on the same thread. It also checks that the first
 * signal received is the one that stays recorded.
 */
#include "base/signal_stop.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <system_error>

#include "base/cancelled.h"
#include "base/stop_yield.h"

namespace quendry {
namespace {

// Thread starter that always fails with EAGAIN, as a system short of threads would, so SignalStop
// must work without a thread of its own and reports alone().
std::jthread NoThread(std::function<void()>) {
  throw std::system_error(EAGAIN, std::generic_category());
}

TEST(SignalStopTest, WithoutAThreadTheRunsYieldsTakeTheSignal) {
  const SignalStop signal_stop(NoThread);
  EXPECT_TRUE(signal_stop.alone());
  StopYield yield(signal_stop.token());
  EXPECT_NO_THROW(yield.Yield());
  // raise delivers the signal to this thread before returning, so the next Yield already sees the
  // stop request.
  raise(SIGTERM);
  EXPECT_THROW(yield.Yield(), Cancelled);
  EXPECT_EQ(signal_stop.signal(), SIGTERM);
  // A later signal is absorbed.
  raise(SIGINT);
  EXPECT_THROW(yield.Yield(), Cancelled);
  EXPECT_EQ(signal_stop.signal(), SIGTERM);
}

}  // namespace
}  // namespace quendry
