/*
 * Tests Needle, the engine's matcher, on letter case across code pages. Each case runs a needle
 * over a line in a code page, keeps only the bytes of the occurrences found and compares them with
 * the expected bytes. Hand-written cases cover case-insensitive and case-matched search, invalid
 * UTF-8, conditions a code page cannot write, and bytes passing through untouched. Two randomized
 * tests compare Needle with KeepOccurrencesSlowly, which folds each decoded character with ICU and
 * compares character by character.
 */
#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/needle.h"
#include "text/code_page.h"

namespace quendry {
namespace {

// The line's text inside the non-overlapping occurrences of the needle, or outside them,
// left to right, as the engine's matcher finds them.
std::string JoinedParts(std::string_view line, const Needle& needle, bool occurrences) {
  std::string result;
  const char* p = line.data();
  const char* end = p + line.size();
  // Each search restarts at the end of the previous hit, so occurrences never overlap; a hit whose
  // begin is null ends the loop.
  for (Needle::Hit hit = needle.Find(p, end); hit.begin != nullptr; hit = needle.Find(p, end)) {
    // For occurrences the hit's own bytes are kept; otherwise the gap between p and the hit.
    result.append(occurrences ? hit.begin : p, occurrences ? hit.end : hit.begin);
    p = hit.end;
  }
  // Outside mode also keeps the tail after the last hit.
  if (!occurrences) result.append(p, end);
  return result;
}

std::string RemoveCharactersExcept(std::string_view line, const Needle& needle) {
  return JoinedParts(line, needle, true);
}

struct Case {
  const char* code_page;
  std::string condition;  // UTF-8
  std::string line;       // bytes in the code page
  std::string kept;       // the occurrences, as the line writes them
};

TEST(CaseFoldingTest, OccurrencesAreFoundWithoutRegardToCase) {
  // "Straße" matches "STRAẞE" and "straße" but not "STRASSE", so ß is matched as one character and
  // never expanded to "ss".
  const Case kCases[] = {
      {"windows-1252", "ä", "x\xC4y\xE4", "\xC4\xE4"},
      {"windows-1252", "Ä", "x\xC4y\xE4", "\xC4\xE4"},
      {"windows-1252", "ÿ", "\x9F\xFF", "\x9F\xFF"},
      {"windows-1252", "É", "\xC9t\xE9", "\xC9\xE9"},
      {"windows-1252", "Item", "<ITEM/><item/>", "ITEMitem"},
      {"windows-1251", "ж", "\xC6\xE6\xC5", "\xC6\xE6"},
      {"windows-1253", "σ", std::string(40, '-') + "\xD3-\xF3-\xF2-\xF4", "\xD3\xF3\xF2"},
      {"windows-1251", "ЖУК", "\xC6\xF3\xEA!", "\xC6\xF3\xEA"},
      {"utf-8", "ä", "\xC3\x84-\xC3\xA4-\xC3\xA5", "\xC3\x84\xC3\xA4"},
      {"utf-8", "Ж", "\xD0\x96\xD0\xB6\xD0\x95", "\xD0\x96\xD0\xB6"},
      {"utf-8", "Straße", "STRASSE STRAẞE straße", "STRAẞEstraße"},
      {"utf-8", "kä", "\xE2\x84\xAA\xC3\x84", "\xE2\x84\xAA\xC3\x84"},  // Kelvin sign
      {"utf-8", "k", "\xE2\x84\xAAK", "K"},  // ASCII conditions fold ASCII only
      {"utf-8", "Item", "ITEM", "ITEM"},
  };
  for (const Case& c : kCases) {
    // With no LetterCase argument the needle ignores case, as the contrast with kMatched below
    // shows.
    const Needle needle(c.condition, CodePage::Named(c.code_page));
    EXPECT_EQ(RemoveCharactersExcept(c.line, needle), c.kept)
        << c.code_page << " '" << c.condition << "' in '" << c.line << "'";
  }
}

TEST(CaseFoldingTest, CaseMatchedFindsEachLetterInItsOwnCaseOnly) {
  const Case kCases[] = {
      {"windows-1252", "ä", "x\xC4y\xE4", "\xE4"},
      {"windows-1252", "Item", "<ITEM/><Item/><item/>", "Item"},
      {"windows-1251", "Ж", "\xC6\xE6\xC5", "\xC6"},
      {"utf-8", "Ж", "\xD0\x96\xD0\xB6\xD0\x95", "\xD0\x96"},
      {"utf-8", "straße", "STRASSE STRAẞE straße", "straße"},
      {"utf-8", "k", "\xE2\x84\xAAKk", "k"},
      {"utf-8", "DEBUG", "#include \"qdebug.h\" DEBUG", "DEBUG"},
  };
  for (const Case& c : kCases) {
    // With kMatched each letter matches only in the case the condition writes it, so "DEBUG" is
    // not found inside "qdebug".
    const Needle needle(c.condition, CodePage::Named(c.code_page), LetterCase::kMatched);
    EXPECT_EQ(RemoveCharactersExcept(c.line, needle), c.kept)
        << c.code_page << " '" << c.condition << "' in '" << c.line << "'";
  }
  const std::string utf16_line = "\xD0\x96\xD0\xB6Kk";
  // A needle from ForUtf16 with kMatched likewise keeps only one of the two Cyrillic letters, and
  // K but not k.
  EXPECT_EQ(RemoveCharactersExcept(utf16_line, Needle::ForUtf16("ж", LetterCase::kMatched)),
            "\xD0\xB6");
  EXPECT_EQ(RemoveCharactersExcept(utf16_line, Needle::ForUtf16("K", LetterCase::kMatched)), "K");
}

TEST(CaseFoldingTest, InvalidUtf8MatchesOnlyItself) {
  const CodePage& utf8 = CodePage::Utf8();
  // The lone byte E4 is not "ä" (C3 A4) and not part of a valid character.
  EXPECT_EQ(RemoveCharactersExcept("\xE4-\xC3\xA4-\xC4-\xE4", Needle("\xE4", utf8)), "\xE4\xE4");
  // A truncated lead byte at the end of the line is not part of any match.
  EXPECT_EQ(RemoveCharactersExcept("\xC3\xA4\xC3", Needle("ä", utf8)), "\xC3\xA4");
  // The condition holds an invalid byte after ä: ä still matches either case, while FF matches
  // only FF.
  EXPECT_EQ(RemoveCharactersExcept("x\xC3\x84\xFFy\xC3\xA4\xFF", Needle("ä\xFF", utf8)),
            "\xC3\x84\xFF\xC3\xA4\xFF");
}

TEST(CaseFoldingTest, ConditionTheCodePageCannotWriteOccursNowhere) {
  // Never replaced by '?' and matched as one.
  const CodePage& western = CodePage::Named("windows-1252");
  EXPECT_EQ(RemoveCharactersExcept("??? \xC6", Needle("Ж", western)), "");
  // The condition's FF byte is not valid UTF-8, so the condition cannot be written and "a?" is not
  // taken as a match.
  EXPECT_EQ(RemoveCharactersExcept("a? b", Needle("a\xFF", western)), "");
  EXPECT_EQ(RemoveCharactersExcept("\xE4", Needle("ä", CodePage::Named("windows-1251"))), "");
}

TEST(CaseFoldingTest, EveryByteIsKeptExactly) {
  // Bytes 0x80-0xFF and NUL pass through untouched where they are not occurrences.
  std::string line;
  // Every byte value except x and X goes into the line, which is framed by x and X; removing those
  // two occurrences must give the middle back byte for byte.
  for (int byte = 0; byte < 256; ++byte) {
    if (byte != 'x' && byte != 'X') line.push_back(static_cast<char>(byte));
  }
  for (const char* name : {"windows-1252", "utf-8"}) {
    EXPECT_EQ(JoinedParts("x" + line + "X", Needle("x", CodePage::Named(name)), false), line)
        << name;
  }
}

// Keeps the occurrences of the needle by folding whole characters one by one: the
// slow, obvious way, for valid UTF-8.
std::string KeepOccurrencesSlowly(const std::string& line, const std::string& needle) {
  // An all-ASCII needle folds only ASCII, leaving characters such as the Kelvin sign as they are,
  // as in the cases above; any other needle uses ICU's default per-character folding.
  const bool ascii_needle = std::all_of(
      needle.begin(), needle.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  const auto fold = [&](UChar32 c) {
    if (ascii_needle) return c < 0x80 ? static_cast<UChar32>(u_tolower(c)) : c;
    return static_cast<UChar32>(u_foldCase(c, U_FOLD_CASE_DEFAULT));
  };
  const auto characters = [&](const std::string& text) {
    std::vector<std::pair<UChar32, std::size_t>> result;  // (folded, byte offset)
    for (int32_t i = 0, length = static_cast<int32_t>(text.size()); i < length;) {
      const int32_t start = i;
      UChar32 c;
      // U8_NEXT decodes one character and advances i; the start offset is kept so a match can be
      // cut from the original bytes.
      U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), i, length, c);
      result.emplace_back(fold(c), static_cast<std::size_t>(start));
    }
    // The end-offset sentinel lets a match ending at the last character find its end in text[i +
    // count]; for the same reason count is one less than wanted.size().
    result.emplace_back(0, text.size());
    return result;
  };
  const auto text = characters(line);
  const auto wanted = characters(needle);
  const std::size_t count = wanted.size() - 1;
  std::string kept;
  // Left to right, jumping past each match, so occurrences don't overlap, as in the engine's loop:
  // needle "aa" over "aaa" keeps one "aa".
  for (std::size_t i = 0; i + count < text.size();) {
    bool match = true;
    for (std::size_t j = 0; j < count && match; ++j) match = text[i + j].first == wanted[j].first;
    if (!match) {
      ++i;
      continue;
    }
    // The kept bytes come from the line, not the folded text, so they keep their original case.
    kept += line.substr(text[i].second, text[i + count].second - text[i].second);
    i += count;
  }
  return kept;
}

TEST(CaseFoldingTest, Utf8MatchingAgreesWithFoldingCharacterByCharacter) {
  const std::vector<std::string> kCharacters = {
      "a",      "A",      "k",      "K",      "\u212A", "s",      "S",      "\u017F", "\u00DF",
      "\u1E9E", "\u00E4", "\u00C4", "\u03C3", "\u03A3", "\u03C2", "\u03B8", "\u03D1", "\u03F4",
      "\u0398", "\u03B9", "\u0345", "\u1FBE", "\u0416", "\u0436", "x",      " "};
  // The fixed seed makes the 3000 rounds the same on every run; lines have 0 to 47 characters and
  // needles 1 to 3, drawn from letters with more than one case form.
  std::mt19937 random(7);
  const auto text_of = [&](std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += kCharacters[random() % kCharacters.size()];
    return text;
  };
  for (int round = 0; round < 3000; ++round) {
    const std::string line = text_of(random() % 48);
    const std::string needle = text_of(1 + random() % 3);
    EXPECT_EQ(RemoveCharactersExcept(line, Needle(needle, CodePage::Utf8())),
              KeepOccurrencesSlowly(line, needle))
        << "'" << needle << "' in '" << line << "'";
  }
}

TEST(CaseFoldingTest, PeriodicConditionsOverLongLinesAgreeWithFoldingCharacterByCharacter) {
  // Conditions such as abab…ac over abab… lines make every few bytes a near miss, so the
  // search soon goes on unit by unit; it must find the same occurrences.
  const std::vector<std::vector<std::string>> kAlphabets = {
      {"a", "b", "A", "B", "c"},
      {"a", "\u00E9", "\u00C9", "\u00EB", "\u212A", "k"},
      {"\u03C3", "\u03A3", "\u03C2", "s", "\u017F", "\u00DF"},
  };
  std::mt19937 random(11);
  for (int round = 0; round < 300; ++round) {
    const std::vector<std::string>& alphabet = kAlphabets[round % kAlphabets.size()];
    const auto piece = [&] { return alphabet[random() % alphabet.size()]; };
    std::string period;
    for (std::size_t i = 0, length = 1 + random() % 3; i < length; ++i) period += piece();
    std::string line;
    while (line.size() < 3000) line += random() % 200 == 0 ? piece() : period;
    std::string needle;
    for (std::size_t i = 0, repeats = 2 + random() % 30; i < repeats; ++i) needle += period;
    // Half the needles end in an extra piece, which can fail at its last character only.
    if (random() % 2 == 0) needle += piece();
    EXPECT_EQ(RemoveCharactersExcept(line, Needle(needle, CodePage::Utf8())),
              KeepOccurrencesSlowly(line, needle))
        << "'" << needle << "' in '" << line << "'";
    // Only rounds using the first alphabet, one in three, are also run in windows-1252.
    if (round % kAlphabets.size() == 0) {
      EXPECT_EQ(RemoveCharactersExcept(line, Needle(needle, CodePage::Named("windows-1252"))),
                KeepOccurrencesSlowly(line, needle))
          << "'" << needle << "' in '" << line << "'";
    }
  }
}

}  // namespace
}  // namespace quendry
