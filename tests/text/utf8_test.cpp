#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace quendry {
namespace {

struct DecodeCase {
  std::string bytes;
  std::int32_t code_point;  // -1: the first byte alone is an invalid unit
  std::size_t length;
};

TEST(Utf8Test, DecodesEachSequenceOrRefusesItsFirstByte) {
  const DecodeCase cases[] = {
      {"A", 'A', 1},
      {std::string(1, '\0'), 0, 1},
      {"\xC2\x80", 0x80, 2},
      {"\xDF\xBF", 0x7FF, 2},
      {"\xE0\xA0\x80", 0x800, 3},
      {"\xED\x9F\xBF", 0xD7FF, 3},
      {"\xEF\xBF\xBF", 0xFFFF, 3},
      {"\xF0\x90\x80\x80", 0x10000, 4},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
      {"\x80", -1, 1},      // continuation without a lead
      {"\xC0\xAF", -1, 1},  // overlong two-byte forms
      {"\xC1\xBF", -1, 1},
      {"\xE0\x9F\xBF", -1, 1},      // overlong three-byte form
      {"\xED\xA0\x80", -1, 1},      // surrogate
      {"\xF0\x8F\xBF\xBF", -1, 1},  // overlong four-byte form
      {"\xF4\x90\x80\x80", -1, 1},  // past U+10FFFF
      {"\xF5\x80\x80\x80", -1, 1},
      {"\xFF", -1, 1},
      {"\xC3", -1, 1},  // cut short by the end
      {"\xE2\x82", -1, 1},
      {"\xF0\x9F\x98", -1, 1},
      {"\xE2(\xAC", -1, 1},  // broken by a byte that continues nothing
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    // The same unit when more text follows, read through either entry.
    for (const std::string& text : {c.bytes, c.bytes + "z"}) {
      const Utf8Unit unit = DecodeUtf8(text, 0);
      EXPECT_EQ(unit.code_point, c.code_point);
      EXPECT_EQ(unit.length, c.length);
      EXPECT_EQ(unit.valid(), c.code_point >= 0);
    }
  }
}

TEST(Utf8Test, ASequenceReachingPastTheViewIsCutShort) {
  const std::string text = "a\xE2\x82\xAC";
  EXPECT_EQ(DecodeUtf8(text, 1).code_point, 0x20AC);
  EXPECT_FALSE(DecodeUtf8(std::string_view(text).substr(0, 3), 1).valid());
}

TEST(Utf8Test, ValidityHoldsWhereverTheFaultLiesAmongAsciiRuns) {
  const std::string ascii(40, 'x');
  for (std::size_t at = 0; at <= ascii.size(); ++at) {
    std::string text = ascii;
    text.insert(at, "\xE2\x82\xAC");
    EXPECT_TRUE(IsValidUtf8(text.data(), text.data() + text.size())) << at;
    text.insert(at, "\xED\xA0\x80");
    EXPECT_FALSE(IsValidUtf8(text.data(), text.data() + text.size())) << at;
    text = ascii.substr(0, at) + "\xC3";
    EXPECT_FALSE(IsValidUtf8(text.data(), text.data() + text.size())) << at;
  }
  EXPECT_TRUE(IsValidUtf8(ascii.data(), ascii.data()));
}

TEST(Utf8Test, ASequenceCutShortByTheEndIsLeftForTheNextBlock) {
  struct Row {
    std::string bytes;
    std::size_t whole;
  };
  const Row rows[] = {
      {"", 0},
      {"ab", 2},
      {"a\xC3", 1},
      {"a\xC3\xA9", 3},
      {"a\xE2\x82", 1},
      {"a\xE2\x82\xAC", 4},
      {"\xF0\x9F\x98", 0},
      {"\xF0\x9F\x98\x80", 4},
      {"a\x80\x80\x80\x80", 5},  // no lead within reach: nothing to wait for
      {"a\xC3\xA9\xA9", 4},      // too long: left whole for the check to refuse
  };
  for (const Row& row : rows) {
    const char* begin = row.bytes.data();
    EXPECT_EQ(WholeUtf8SequencesEnd(begin, begin + row.bytes.size()) - begin,
              static_cast<std::ptrdiff_t>(row.whole))
        << testing::PrintToString(row.bytes);
  }
}

}  // namespace
}  // namespace quendry
