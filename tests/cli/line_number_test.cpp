/*
 * Tests ParseLineNumber, the parser behind -n, on accepted text, on text that is not a number, and
 * on values beyond the signed 16-bit range. Accepted text may carry surrounding spaces or tabs, a
 * sign and a fraction, and is rounded to the nearest whole number with halves going to the even
 * one. Refused text raises UsageError with a message that quotes the text as given.
 */
#include "cli/line_number.h"

#include <gtest/gtest.h>

#include <string>

#include "cli/usage_error.h"

namespace quendry {
namespace {

// One accepted input and the integer ParseLineNumber must return for it.
struct Accepted {
  const char* text;
  int value;
};

TEST(ParseLineNumberTest, RoundsToNearestWithHalvesToEven) {
  // Worked rounding: 2.5 goes down to 2 and 3.5 up to 4, since both land on an even number. 2.51
  // is past the half and gives 3. 32767.4 rounds down into range, and -32768.5 rounds to the even
  // -32768.
  const Accepted cases[] = {
      {"10", 10},         {"2.5", 2},
      {" 3.5 ", 4},       {"\t7\t", 7},
      {"-2.5", -2},       {"-3.5", -4},
      {"+7", 7},          {"0.5", 0},
      {"1.5", 2},         {"2.51", 3},
      {"2.500", 2},       {"2.4999", 2},
      {".5", 0},          {".7", 1},
      {"5.", 5},          {"007", 7},
      {"0", 0},           {"-0", 0},
      {"32767", 32767},   {"32767.4", 32767},
      {"-32768", -32768}, {"-32768.5", -32768},
  };
  for (const Accepted& row : cases) {
    EXPECT_EQ(ParseLineNumber(row.text), row.value) << "'" << row.text << "'";
  }
}

TEST(ParseLineNumberTest, RefusesTextThatIsNotANumber) {
  for (const char* text : {"x", "", "   ", ".", "-", "+-1", "--1", "1 2", "1,5", "1e3", "0x10",
                           "2.5.1", "- 3", "3-"}) {
    try {
      ParseLineNumber(text);
      ADD_FAILURE() << "accepted '" << text << "'";
    } catch (const UsageError& error) {
      EXPECT_EQ(std::string(error.what()), "-n: '" + std::string(text) + "' is not a number");
    }
  }
}

// The range is checked after rounding. 32767.5 rounds to the even 32768 and is refused, while
// -32768.5 rounds to -32768 and is accepted above.
TEST(ParseLineNumberTest, RefusesNumbersOutsideTheSixteenBitRange) {
  for (const char* text : {"40000", "32768", "32767.5", "-32769", "-32768.6",
                           "99999999999999999999999999", "-99999999999999999999.5"}) {
    try {
      ParseLineNumber(text);
      ADD_FAILURE() << "accepted '" << text << "'";
    } catch (const UsageError& error) {
      EXPECT_EQ(std::string(error.what()),
                "-n: '" + std::string(text) + "' is outside the line number range -32768 to 32767");
    }
  }
}

}  // namespace
}  // namespace quendry
