/*
 * Tests LocaleTextToUtf8, which converts text from a named character set to UTF-8. Malformed input
 * throws invalid_argument with a message naming the charset, and an unknown charset name is also
 * refused.
 */
#include "text/locale_text.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <string>

#include <stdexcept>

namespace quendry {
namespace {

TEST(LocaleTextTest, ConvertsFromTheLocaleEncodingToUtf8) {
  EXPECT_EQ(LocaleTextToUtf8("\xC4pfel", "ISO-8859-1"), "\xC3\x84pfel");
  EXPECT_EQ(LocaleTextToUtf8("\xC6", "CP1251"), "\xD0\x96");  // Ж
  EXPECT_EQ(LocaleTextToUtf8("\xC3\x84pfel", "UTF-8"), "\xC3\x84pfel");
  EXPECT_EQ(LocaleTextToUtf8("Overlay", "ANSI_X3.4-1968"), "Overlay");
}

TEST(LocaleTextTest, RefusesTextThatIsInvalidInTheLocaleEncoding) {
  struct Row {
    const char* text;
    const char* charset;
  };
  for (const Row& row :
       {Row{"\xC3(", "UTF-8"}, Row{"ab\xFF", "UTF-8"}, Row{"\xED\xA0\x80", "UTF-8"}}) {
    try {
      LocaleTextToUtf8(row.text, row.charset);
      ADD_FAILURE() << "accepted text in " << row.charset;
    } catch (const std::invalid_argument& error) {
      EXPECT_EQ(std::string(error.what()), std::string("the text is not valid in the locale's "
                                                       "encoding (") +
                                               row.charset + ")");
    }
  }
}

TEST(LocaleTextTest, CLocaleTakesUtf8ElseTheLegacyCodePage) {
  // With the locale variables cleared, text labelled ASCII is expected as is when it is valid
  // UTF-8. Otherwise it is read in a legacy code page, so 0xE9 becomes C3 A9.
  unsetenv("LC_ALL");
  unsetenv("LC_CTYPE");
  unsetenv("LANG");
  EXPECT_EQ(LocaleTextToUtf8("\xC3\x84pfel", "ANSI_X3.4-1968"), "\xC3\x84pfel");
  EXPECT_EQ(LocaleTextToUtf8("caf\xE9", "ANSI_X3.4-1968"), "caf\xC3\xA9");
}

TEST(LocaleTextTest, RefusesAnUnknownLocaleEncoding) {
  EXPECT_THROW(LocaleTextToUtf8("a", "no-such-charset"), std::invalid_argument);
}

}  // namespace
}  // namespace quendry
