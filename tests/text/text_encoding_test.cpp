/*
 * Tests which encoding names a TextEncoding accepts, how a locale maps to a single-byte legacy
 * code page, where the locale and encoding names come from in the environment, and how an "auto"
 * encoding chooses per file between UTF-8 and the legacy page. Tests that touch the environment
 * use EnvironmentTest. Its Set records each variable's earlier value so that TearDown can put it
 * back after the test.
 */
#include "text/text_encoding.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <stdexcept>
#include <string>

#include "text/legacy_code_page.h"

namespace quendry {
namespace {

// Sets environment variables for one test and restores them afterwards.
class EnvironmentTest : public ::testing::Test {
 protected:
  // The earlier value, or the fact that the variable was unset, is recorded before the change. A
  // null value unsets the variable, while an empty string sets it to empty, and the locale test
  // needs that difference.
  void Set(const char* name, const char* value) {
    const char* old = getenv(name);
    saved_.emplace_back(name, old == nullptr ? std::nullopt : std::optional<std::string>(old));
    if (value == nullptr) {
      unsetenv(name);
    } else {
      setenv(name, value, 1);
    }
  }
  void TearDown() override {
    // Restoring runs in reverse order of setting. A variable set twice in one test therefore ends
    // with the value it had before the first Set, not the value recorded by the second.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        unsetenv(it->first.c_str());
      }
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Gives the message of the std::invalid_argument the constructor throws, or an empty string when
// the name is accepted. Any other exception propagates.
std::string RefusalOf(std::string_view name) {
  try {
    TextEncoding encoding(name);
  } catch (const std::invalid_argument& error) {
    return error.what();
  }
  return "";
}

TEST(TextEncodingTest, OnlyUtf8AndSingleByteCodePagesAreAccepted) {
  for (const char* name : {"auto", "AUTO", "utf-8", "UTF8", "windows-1252", "windows-1251",
                           "iso-8859-15", "latin1", "ibm-437"}) {
    EXPECT_EQ(RefusalOf(name), "") << name;
  }
  EXPECT_EQ(RefusalOf("Shift_JIS"),
            "Unsupported encoding \"Shift_JIS\": only UTF-8 and single-byte code pages can be "
            "used");
  EXPECT_EQ(RefusalOf("utf-16"),
            "Unsupported encoding \"utf-16\": only UTF-8 and single-byte code pages can be used");
  // An empty name is refused as unknown rather than taken as auto.
  EXPECT_EQ(RefusalOf("no-such-encoding"), "Unknown encoding \"no-such-encoding\"");
  EXPECT_EQ(RefusalOf(""), "Unknown encoding \"\"");
}

TEST(TextEncodingTest, LegacyCodePageOfTheLanguage) {
  const struct {
    const char* locale;
    const char* code_page;
  } kCases[] = {
      {"de_DE.UTF-8", "windows-1252"}, {"en_US", "windows-1252"},
      {"C", "windows-1252"},           {"C.UTF-8", "windows-1252"},
      {"POSIX", "windows-1252"},       {"", "windows-1252"},
      {"ja_JP.UTF-8", "windows-1252"}, {"cs_CZ.UTF-8", "windows-1250"},
      {"pl_PL", "windows-1250"},       {"sr_RS@latin", "windows-1250"},
      {"ru_RU.UTF-8", "windows-1251"}, {"uk_UA", "windows-1251"},
      {"sr_RS", "windows-1251"},       {"el_GR.UTF-8", "windows-1253"},
      {"tr_TR.UTF-8", "windows-1254"}, {"he_IL", "windows-1255"},
      {"ar_EG.UTF-8", "windows-1256"}, {"lt_LT", "windows-1257"},
      {"vi_VN", "windows-1258"},       {"th_TH.UTF-8", "windows-874"},
  };
  // Each page listed must be single-byte and must let an ASCII condition match exactly as it would
  // in UTF-8.
  for (const auto& c : kCases) {
    EXPECT_EQ(LegacyCodePageName(c.locale), c.code_page) << c.locale;
    const CodePage& page = CodePage::Named(c.code_page);
    EXPECT_FALSE(page.is_utf8());
    EXPECT_TRUE(page.matches_ascii_like_utf8()) << c.code_page;
  }
}

TEST_F(EnvironmentTest, LanguageComesFromTheFirstLocaleVariableSet) {
  // LC_ALL set but empty counts as unset, so LC_CTYPE wins over LANG. Once LC_ALL has a value, it
  // overrides both.
  Set("LC_ALL", "");
  Set("LC_CTYPE", "ru_RU.UTF-8");
  Set("LANG", "de_DE.UTF-8");
  EXPECT_EQ(UserLocaleName(), "ru_RU.UTF-8");
  Set("LC_ALL", "el_GR");
  EXPECT_EQ(UserLocaleName(), "el_GR");
}

TEST_F(EnvironmentTest, AutoTakesValidUtf8AsUtf8AndAnythingElseInTheLegacyCodePage) {
  Set("LC_ALL", "ru_RU.UTF-8");
  const TextEncoding encoding("auto");
  EXPECT_TRUE(encoding.is_auto());
  // Valid UTF-8 is read as UTF-8, and so is empty content; a two-byte sequence followed by ASCII
  // is valid.
  EXPECT_TRUE(encoding.ForFile("\xD0\x96 ascii").is_utf8());
  EXPECT_TRUE(encoding.ForFile("").is_utf8());
  // Bytes that are not valid UTF-8 fall back to the locale's page. The comparison is by address
  // because Named hands out one shared instance per name.
  EXPECT_EQ(&encoding.ForFile("\xC6\xE6"), &CodePage::Named("windows-1251"));
  EXPECT_EQ(&encoding.ForFile("\xED\xA0\x80"), &CodePage::Named("windows-1251"));  // surrogate
  // A named encoding applies to every file whatever its content, even content that is valid UTF-8.
  EXPECT_EQ(&TextEncoding("windows-1252").ForFile("\xD0\x96"), &CodePage::Named("windows-1252"));
}

TEST_F(EnvironmentTest, EncodingNameFromOptionThenVariableThenAuto) {
  // With no option and the variable unset, the name resolves to auto. An explicit option overrides
  // the variable, and a variable naming a multi-byte encoding is refused when resolved.
  Set("QUENDRY_ENCODING", nullptr);
  EXPECT_EQ(ResolveEncodingName(""), "auto");
  Set("QUENDRY_ENCODING", "windows-1251");
  EXPECT_EQ(ResolveEncodingName(""), "windows-1251");
  EXPECT_EQ(ResolveEncodingName("utf-8"), "utf-8");
  Set("QUENDRY_ENCODING", "EUC-KR");
  EXPECT_THROW(ResolveEncodingName(""), std::invalid_argument);
}

}  // namespace
}  // namespace quendry
