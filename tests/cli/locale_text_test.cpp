/*
 * Tests LocaleTextToUtf8, which converts option text from a named locale charset into UTF-8 and
 * reports failures as a UsageError that names the option. Conversions are checked for a few
 * charsets, invalid byte sequences are refused with a message naming the charset, and an unknown
 * charset is refused.
 */
#include "cli/locale_text.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <string>

#include "cli/usage_error.h"

namespace quendry {
namespace {

TEST(LocaleTextTest, ConvertsFromTheLocaleEncodingToUtf8) {
  EXPECT_EQ(LocaleTextToUtf8("\xC4pfel", "ISO-8859-1", "-t"), "\xC3\x84pfel");
  EXPECT_EQ(LocaleTextToUtf8("\xC6", "CP1251", "-t"), "\xD0\x96");  // Ж
  EXPECT_EQ(LocaleTextToUtf8("\xC3\x84pfel", "UTF-8", "-t"), "\xC3\x84pfel");
  EXPECT_EQ(LocaleTextToUtf8("Overlay", "ANSI_X3.4-1968", "-t"), "Overlay");
}

TEST(LocaleTextTest, RefusesTextThatIsInvalidInTheLocaleEncoding) {
  struct Row {
    const char* text;
    const char* charset;
  };
  // Each row is a byte sequence that is not valid UTF-8, and every one must be refused with the
  // same message.
  for (const Row& row :
       {Row{"\xC3(", "UTF-8"}, Row{"ab\xFF", "UTF-8"}, Row{"\xED\xA0\x80", "UTF-8"}}) {
    try {
      LocaleTextToUtf8(row.text, row.charset, "-t");
      ADD_FAILURE() << "accepted text in " << row.charset;
    } catch (const UsageError& error) {
      EXPECT_EQ(std::string(error.what()), std::string("-t: the text is not valid in the locale's "
                                                       "encoding (") +
                                               row.charset + ")");
    }
  }
}

// With LC_ALL, LC_CTYPE and LANG unset, text given under the ASCII charset name is taken as UTF-8
// when it is valid UTF-8. Otherwise it is read as the legacy code page, so a lone high byte
// becomes two UTF-8 bytes.
TEST(LocaleTextTest, CLocaleTakesUtf8ElseTheLegacyCodePage) {
  unsetenv("LC_ALL");
  unsetenv("LC_CTYPE");
  unsetenv("LANG");
  EXPECT_EQ(LocaleTextToUtf8("\xC3\x84pfel", "ANSI_X3.4-1968", "-t"), "\xC3\x84pfel");
  EXPECT_EQ(LocaleTextToUtf8("caf\xE9", "ANSI_X3.4-1968", "-t"), "caf\xC3\xA9");
}

TEST(LocaleTextTest, RefusesAnUnknownLocaleEncoding) {
  EXPECT_THROW(LocaleTextToUtf8("a", "no-such-charset", "-t"), UsageError);
}

}  // namespace
}  // namespace quendry
