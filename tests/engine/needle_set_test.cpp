/*
 * Tests NeedleSet, a TextMatcher over several plain-text conditions. Each check calls Find
 * repeatedly, starting again where the last hit ended, and compares the hits with what is
 * expected. Fixed cases cover which hit wins, letter-case folding per code page, sets for UTF-16,
 * and conditions that can never match. A sweep of positions and a randomized comparison with
 * fuzz::ModelOutput check that hits are found anywhere in texts long enough to be read in parts.
 */
#include "engine/needle_set.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tests/fuzz/text_model.h"
#include "text/code_page.h"

namespace quendry {
namespace {

using Texts = std::vector<std::string>;

// The occurrences the set finds in a line, left to right, each in brackets.
std::string Occurrences(std::string_view line, const TextMatcher& matcher) {
  // Each search resumes at the end of the previous hit, so hits never overlap: "aa" in "aaaaa"
  // gives two hits, and the last 'a' is left over.
  std::string found;
  const char* p = line.data();
  const char* end = p + line.size();
  // The loop ends once Find reports a hit whose begin is null.
  for (TextMatcher::Hit hit = matcher.Find(p, end); hit.begin != nullptr;
       hit = matcher.Find(p, end)) {
    found.append("[").append(hit.begin, hit.end).append("]");
    p = hit.end;
  }
  return found;
}

// The conditions are built for the named code page, and found is the expected output of
// Occurrences.
struct Case {
  const char* code_page;
  Texts conditions;
  std::string line;
  std::string found;
};

// In "ushers his", "she" starts at index 1 and "hers" only at 2, so "she" wins; the search resumes
// at the 'r' and then finds "his". In "abcd abc", "abcd" starts before "bc"; in the second word
// only "bc" fits.
TEST(NeedleSetTest, LeftmostOccurrenceFirstAndTheLongestOfThoseStartingTogether) {
  const Case kCases[] = {
      {"utf-8", {"he", "she", "hers", "his"}, "ushers his", "[she][his]"},
      {"utf-8", {"bc", "abcd"}, "abcd abc", "[abcd][bc]"},
      {"utf-8", {"a", "ab", "abc"}, "xABCab", "[ABC][ab]"},
      {"utf-8", {"aa"}, "aaaaa", "[aa][aa]"},
      {"utf-8", {"x\n", "", "y"}, "x y", "[y]"},  // no line holds a line feed
      {"utf-8", {"Ä", "straße"}, "\xC3\xA4 STRASSE STRAẞE", "[\xC3\xA4][STRAẞE]"},
      {"utf-8", {"k", "é"}, "\xE2\x84\xAA\xC3\x89", "[\xE2\x84\xAA][\xC3\x89]"},  // Kelvin sign
      {"utf-8", {"k", "x"}, "\xE2\x84\xAAK", "[K]"},  // ASCII sets fold ASCII only
      {"utf-8", {"é", "\xC3"}, "\xC3\xA9\xC3x", "[\xC3\xA9][\xC3]"},
      {"windows-1252", {"ä", "Ж", "ÿ"}, "\xC4\x9F\xC6", "[\xC4][\x9F]"},
  };
  for (const Case& c : kCases) {
    const NeedleSet set(c.conditions, CodePage::Named(c.code_page), LetterCase::kIgnored);
    EXPECT_EQ(Occurrences(c.line, set), c.found) << c.code_page << " in '" << c.line << "'";
  }
  // With kMatched, "ab" and "AB" are passed over, and only the byte-exact form of each condition
  // is found.
  const NeedleSet matched({"Ab", "é"}, CodePage::Utf8(), LetterCase::kMatched);
  EXPECT_EQ(Occurrences("ab Ab AB \xC3\x89\xC3\xA9", matched), "[Ab][\xC3\xA9]");
  // ForUtf16 takes no code page. The expected result is a single hit on the three-byte sequence,
  // from the "k" condition.
  const NeedleSet utf16 = NeedleSet::ForUtf16({"k", "\xFF"}, LetterCase::kIgnored);
  EXPECT_EQ(Occurrences("\xE2\x84\xAA\xFF", utf16), "[\xE2\x84\xAA]");
  // An empty condition and one holding a line feed can never be found, so the set finds nothing
  // and its max_length is 0.
  const NeedleSet none({"\n", ""}, CodePage::Utf8(), LetterCase::kIgnored);
  EXPECT_EQ(Occurrences("anything", none), "");
  EXPECT_EQ(none.max_length(), 0u);
}

// "Needle" and "edl" both lie inside "nEEDLe", but "Needle" starts first, so each position must
// give the full six bytes.
TEST(NeedleSetTest, LoneOccurrenceIsFoundWhereverItLiesInALongText) {
  // Long texts are read in parts side by side: an occurrence may cross from one to the next.
  const NeedleSet set({"Needle", "edl", "q"}, CodePage::Utf8(), LetterCase::kIgnored);
  const std::string filler(3000, '-');
  // Every start from 0 to 2994 in the 3000-byte filler is tried.
  for (std::size_t at = 0; at + 6 <= filler.size(); ++at) {
    std::string text = filler;
    text.replace(at, 6, "nEEDLe");
    const TextMatcher::Hit hit = set.Find(text.data(), text.data() + text.size());
    ASSERT_EQ(hit.begin, text.data() + at) << at;
    ASSERT_EQ(hit.end, text.data() + at + 6) << at;
  }
}

TEST(NeedleSetTest, ManyConditionsAgreeWithTheWholeLineModel) {
  // Short needles from a small alphabet overlap, share starts and hide in one another.
  static constexpr const char* kPieces[] = {"a", "B", "b", "\xC3\xA4", "\xC3\x84", "ab", "ba", "-"};
  // The fixed seed makes a failing round repeat.
  std::mt19937 random(2026121326);
  const auto pick = [&](std::size_t size) { return static_cast<std::size_t>(random() % size); };
  for (int round = 0; round < 200; ++round) {
    Texts conditions;
    // Even rounds use 1 to 4 conditions and odd rounds up to 300; each condition is 1 to 4 pieces.
    for (std::size_t count = 1 + pick(round % 2 == 0 ? 4 : 300); count > 0; --count) {
      std::string condition;
      for (std::size_t length = 1 + pick(4); length > 0; --length) {
        condition += kPieces[pick(std::size(kPieces))];
      }
      conditions.push_back(condition);
    }
    std::string line;
    // Long lines are read in parts side by side, occurrences crossing from one to the next.
    const std::size_t pieces = pick(round % 4 == 3 ? 3000 : 60);
    for (std::size_t length = pieces; length > 0; --length) {
      line += kPieces[pick(std::size(kPieces))];
      if (round % 8 == 7) line += std::string(pick(40), '-');  // sparse occurrences
    }
    // Every third round matches letter case exactly.
    const bool case_sensitive = round % 3 == 0;
    for (const char* code_page : {"utf-8", "windows-1252"}) {
      std::string bytes = line;
      // For windows-1252 the line is re-encoded, and the conditions are handed to NeedleSet
      // together with that code page.
      if (code_page != std::string_view("utf-8")) {
        bytes = *CodePage::Named(code_page).Encode(line);
      }
      const NeedleSet set(conditions, CodePage::Named(code_page),
                          case_sensitive ? LetterCase::kMatched : LetterCase::kIgnored);
      std::string kept;
      const char* p = bytes.data();
      const char* end = p + bytes.size();
      // The hits are joined with no separator, just as the model outputs them.
      for (TextMatcher::Hit hit = set.Find(p, end); hit.begin != nullptr; hit = set.Find(p, end)) {
        kept.append(hit.begin, hit.end);
        p = hit.end;
      }
      const Texts more(conditions.begin() + 1, conditions.end());
      // The model takes the first condition as its condition and the rest as more_conditions, all
      // on the same bytes.
      const fuzz::ModelResult model =
          fuzz::ModelOutput(bytes, 3, conditions.front(), 0, code_page, "windows-1252", false, "lf",
                            {.more_conditions = more, .case_sensitive = case_sensitive});
      // The model outputs one line ended by a line feed, or nothing when nothing was found.
      EXPECT_EQ(kept.empty() ? std::nullopt : std::optional(kept + "\n"), model.output)
          << code_page << " " << conditions.size() << " conditions, line '" << line << "'";
    }
  }
}

}  // namespace
}  // namespace quendry
