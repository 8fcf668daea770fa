/*
 * Tests the scrambler, which shifts each byte by the matching key letter, restarts the key after
 * its end and wraps within 1..255 so that no zero byte appears. Unscrambling undoes the shift.
 * Both directions yield once per character and throw length_error "Overflow" past
 * kScrambleMaxLength. Scrambling refuses a zero byte in the text, and both directions refuse an
 * empty key.
 */
#include "samples/scramble.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "samples/scramble_key.h"

namespace quendry {
namespace {

// Counts the yields so a test can see how often the work stopped for the hook.
class CountingYield final : public YieldHook {
 public:
  void Yield() override { ++calls; }
  std::size_t calls = 0;
};

// Every nonzero byte value once, in ascending order: 255 characters.
std::string EveryByteFrom1To255() {
  std::string text;
  for (int code = 1; code <= 255; ++code) text.push_back(static_cast<char>(code));
  return text;
}

TEST(ScrambleTest, KeyDefaultsToTallowen) { EXPECT_EQ(ScrambleKey(), "tallowen"); }

TEST(ScrambleTest, ShiftsByKeyAndWrapsWithin1To255) {
  NoYield yield;
  // 'a' + 't' = 213; 255 + 'a' wraps to 'a' + 0 = 97; 'n' + 'l' = 218.
  EXPECT_EQ(ScrambleText("a\xFFn", "tal", yield), "\xD5\x61\xDA");
  EXPECT_EQ(UnscrambleText("\xD5\x61\xDA", "tal", yield), "a\xFFn");
  // The key starts again after its last letter.
  EXPECT_EQ(ScrambleText("\x01\x01\x01", "ab", yield), "bcb");
}

TEST(ScrambleTest, RoundTripsEveryByteAtEveryKeyPosition) {
  NoYield yield;
  std::string text;
  // 255 is 7 more than a multiple of the 8-letter default key, so copy k starts at key letter (-k)
  // mod 8 and the eight copies start at all eight letters.
  for (int repeat = 0; repeat < 8; ++repeat) text += EveryByteFrom1To255();
  const std::string scrambled = ScrambleText(text, ScrambleKey(), yield);
  EXPECT_EQ(scrambled.find('\0'), std::string::npos);
  EXPECT_EQ(UnscrambleText(scrambled, ScrambleKey(), yield), text);
}

TEST(ScrambleTest, YieldsOncePerCharacter) {
  CountingYield yield;
  const std::string scrambled = ScrambleText("/opt/quendry/Samples/a.xml", "tallowen", yield);
  UnscrambleText(scrambled, "tallowen", yield);
  // Scrambling and unscrambling each run over the same number of characters, with one yield per
  // character.
  EXPECT_EQ(yield.calls, 2 * scrambled.size());
}

TEST(ScrambleTest, LongestTextIs32767Characters) {
  NoYield yield;
  const std::string longest(kScrambleMaxLength, 'x');
  EXPECT_EQ(UnscrambleText(ScrambleText(longest, "tallowen", yield), "tallowen", yield), longest);

  const std::string too_long(kScrambleMaxLength + 1, 'x');
  // Both directions share one signature, so a single loop checks that each throws the same error
  // with the same text.
  for (auto direction : {&ScrambleText, &UnscrambleText}) {
    try {
      direction(too_long, "tallowen", yield);
      ADD_FAILURE() << "no failure";
    } catch (const std::length_error& failure) {
      EXPECT_STREQ(failure.what(), "Overflow");
    }
  }
}

TEST(ScrambleTest, RefusesWhatCouldNotComeBack) {
  NoYield yield;
  EXPECT_THROW(ScrambleText(std::string("a\0b", 3), "tallowen", yield), std::invalid_argument);
  EXPECT_THROW(ScrambleText("abc", "", yield), std::invalid_argument);
  EXPECT_THROW(UnscrambleText("abc", "", yield), std::invalid_argument);
  EXPECT_EQ(ScrambleText("", "tallowen", yield), "");
}

}  // namespace
}  // namespace quendry
