/*
 * Pins the exact text of an error report: the failure text, then CR LF and the place text followed
 * directly by "at line" and the step, then CR CR and a fixed closing line. An empty failure text
 * and step 0 are kept as they are.
 */
#include "base/error_report.h"

#include <gtest/gtest.h>

namespace quendry {
namespace {

TEST(ErrorReportText, HasExactBytes) {
  EXPECT_EQ(
      ErrorReportText("Access is denied", "in Quendry2021/08/31.Form1.PushButton8_Click ", 168),
      "Access is denied\r\nin Quendry2021/08/31.Form1.PushButton8_Click at line 168\r\r"
      "Please email screenshot of this message to support@ostrafell.example");
}

TEST(ErrorReportText, KeepsEmptyFailureTextAndStepZero) {
  EXPECT_EQ(ErrorReportText("", "in X ", 0),
            "\r\nin X at line 0\r\rPlease email screenshot of this message to "
            "support@ostrafell.example");
}

}  // namespace
}  // namespace quendry
