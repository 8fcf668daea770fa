/*
 * Checks Trap, which runs numbered steps and catches what they throw. Each failure is handed to a
 * report callback with Trap's location, the step number and the exception text, and the next step
 * still runs. Test, which evaluates a condition, returns true when the condition throws. Cancelled
 * is rethrown by both Run and Test without any report.
 */
#include "base/trap.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace quendry {
namespace {

// One captured call of the report callback, copied out of the string views, which do not outlive
// the call.
struct Report {
  std::string location;
  int step;
  std::string text;
};

class TrapTest : public ::testing::Test {
 protected:
  // The location text is passed through to every report unchanged, trailing space included, as the
  // check on reports_[0].location shows.
  Trap MakeTrap() {
    return Trap("in Quendry2021/08/31.Form1.Form_Load ",
                [this](std::string_view location, int step, std::string_view text) {
                  reports_.push_back({std::string(location), step, std::string(text)});
                });
  }
  std::vector<Report> reports_;
};

TEST_F(TrapTest, FailingStepIsReportedAndNextStepRuns) {
  Trap trap = MakeTrap();
  std::vector<int> ran;
  trap.Run(1, [] { throw std::runtime_error("first"); });
  trap.Run(2, [&] { ran.push_back(2); });
  trap.Run(3, [] { throw std::runtime_error("third"); });
  trap.Run(4, [] { throw std::runtime_error("fourth"); });
  // Only step 2 completed; steps 1, 3 and 4 each produced one report, in the order they ran.
  EXPECT_EQ(ran, std::vector<int>{2});
  ASSERT_EQ(reports_.size(), 3u);
  EXPECT_EQ(reports_[0].step, 1);
  EXPECT_EQ(reports_[0].text, "first");
  EXPECT_EQ(reports_[0].location, "in Quendry2021/08/31.Form1.Form_Load ");
  EXPECT_EQ(reports_[1].step, 3);
  EXPECT_EQ(reports_[2].step, 4);
}

TEST_F(TrapTest, FailureOfUntrappedHelperCarriesCallingStep) {
  Trap trap = MakeTrap();
  auto helper = [] { throw std::runtime_error("No such file or directory"); };
  // The helper has no Trap of its own, so its exception surfaces in Run and is reported under the
  // calling step, 168.
  trap.Run(168, [&] { helper(); });
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0].step, 168);
  EXPECT_EQ(reports_[0].text, "No such file or directory");
}

TEST_F(TrapTest, FailingConditionCountsAsPassed) {
  Trap trap = MakeTrap();
  // A throwing condition is reported and treated as true; a condition that returns false gives
  // false and no report.
  EXPECT_TRUE(trap.Test(5, []() -> bool { throw std::out_of_range("index"); }));
  EXPECT_FALSE(trap.Test(6, [] { return false; }));
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0].step, 5);
}

TEST_F(TrapTest, CancellationLeavesProcedureUnreported) {
  Trap trap = MakeTrap();
  EXPECT_THROW(trap.Run(7, [] { throw Cancelled(); }), Cancelled);
  EXPECT_THROW(trap.Test(8, []() -> bool { throw Cancelled(); }), Cancelled);
  EXPECT_TRUE(reports_.empty());
}

}  // namespace
}  // namespace quendry
