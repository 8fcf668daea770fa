/*
 * Checks ToInt16Rounded. The text is trimmed and may have one sign and one decimal separator; it
 * rounds half to even, and the rounded value must fit in 16 bits. Text that is not a number throws
 * invalid_argument, and a number out of range throws out_of_range.
 */
#include "base/numeric_text.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace quendry {
namespace {

TEST(ToInt16Rounded, RoundsHalfToEven) {
  struct Case {
    const char* text;
    int value;
  };
  const Case cases[] = {
      {"0", 0},     {"5", 5},         {"-1", -1},         {"2.5", 2},         {"3.5", 4},
      {"-2.5", -2}, {"-3.5", -4},     {"2.50001", 3},     {"2.4999", 2},      {"0.5", 0},
      {"1.5", 2},   {" 10 ", 10},     {"+7", 7},          {".5", 0},          {"6.", 6},
      {"007", 7},   {"32767", 32767}, {"-32768", -32768}, {"32767.4", 32767}, {"-0.5", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ToInt16Rounded(c.text), c.value) << c.text;
  // With ',' passed as the separator, "2,5" rounds to 2; with the default separator the same text
  // is refused below.
  EXPECT_EQ(ToInt16Rounded("2,5", ','), 2);
}

TEST(ToInt16Rounded, RefusesTextsThatAreNotNumbers) {
  for (const char* text :
       {"", " ", "word", "1x", "1 2", "--1", "+", ".", "1.2.3", "0x10", "1e3", "2,5"}) {
    EXPECT_THROW(ToInt16Rounded(text), std::invalid_argument) << text;
  }
}

TEST(ToInt16Rounded, RefusesNumbersOutside16Bits) {
  // 32767.5 rounds half to even, up to 32768, and so falls outside the 16-bit range.
  for (const char* text : {"32768", "-32769", "32767.5", "99999999999999999999", "40000"}) {
    EXPECT_THROW(ToInt16Rounded(text), std::out_of_range) << text;
  }
}

}  // namespace
}  // namespace quendry
