/*
 * Tests two name helpers. HasBadNameChars flags a name that is not valid UTF-8 or holds a control
 * character or "?". MatchesWildcard matches a name against "*" and "?" regardless of case,
 * counting one UTF-8 character or one stray byte as one character.
 */
#include <gtest/gtest.h>

#include <string>

#include "filelist/name_chars.h"
#include "filelist/wildcard.h"

namespace quendry {
namespace {

TEST(HasBadNameCharsTest, RefusesInvalidUtf8ControlsAndQuestionMark) {
  // The boundaries: C0 controls and DEL are refused, C1 controls U+0080 to U+009F are refused
  // while U+00A0 is accepted, and stray, overlong, surrogate and truncated sequences are refused;
  // the NUL case gives its length so the embedded zero stays in the name.
  const struct {
    std::string name;
    bool bad;
  } kCases[] = {
      {"", false},
      {"plain", false},
      {".hidden", false},
      {"...", false},
      {"caf\xC3\xA9", false},               // é
      {"\xE6\x97\xA5\xE6\x9C\xAC", false},  // two CJK characters
      {"\xF0\x9F\x93\x81", false},          // a four-byte character
      {"\xC2\xA0nbsp", false},              // U+00A0, just past the C1 controls
      {"tab\there", true},
      {std::string("nul\0x", 5), true},
      {"del\x7F", true},
      {"c1\xC2\x85", true},  // U+0085
      {"c1\xC2\x9F", true},  // U+009F
      {"what?", true},
      {"latin1\xE9", true},       // not UTF-8
      {"over\xC0\xAF", true},     // overlong "/"
      {"sur\xED\xA0\x80", true},  // a surrogate
      {"cut\xE6\x97", true},      // truncated sequence
  };
  for (const auto& c : kCases) EXPECT_EQ(HasBadNameChars(c.name), c.bad) << c.name;
}

TEST(MatchesWildcardTest, StarQuestionMarkAndCase) {
  // "*" may match an empty run (".xml" with "*.xml", "" with "*"), "*." does not match a name with
  // no dot, case folding covers non-ASCII letters, and two different stray bytes do not match each
  // other.
  const struct {
    std::string name;
    std::string pattern;
    bool matches;
  } kCases[] = {
      {"a.xml", "*.xml", true},
      {"A.XML", "*.xml", true},
      {"a.xml", "*.XmL", true},
      {"a.xml.bak", "*.xml", false},
      {"axml", "*.xml", false},
      {".xml", "*.xml", true},
      {"a..xml", "*..xml", true},
      {"a.xml", "*..xml", false},
      {"noext", "*.*", true},
      {"a.b.c", "*.*", true},
      {"noext", "*", true},
      {"", "*", true},
      {"noext", "*.", false},
      {"ab.txt", "??.txt", true},
      {"a.txt", "??.txt", false},
      {"\xC3\xA4.txt", "?.txt", true},  // ä is one character
      {"\xC3\x84pfel.xml", "\xC3\xA4PFEL.XML", true},
      {"x-a-b-c", "*a*c", true},
      {"x-a-b-d", "*a*c", false},
      {"aaa", "a*a*a", true},
      {"aa", "a*a*a", false},
      {"\xE9.txt", "?.txt", true},  // a stray byte is one character
      {"\xE9.txt", "\xC9.txt", false},
  };
  // The failure message shows the name and the pattern.
  for (const auto& c : kCases) {
    EXPECT_EQ(MatchesWildcard(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
  }
}

}  // namespace
}  // namespace quendry
