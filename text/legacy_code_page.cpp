/*
 * Reads the user's locale from the environment and maps its language code, through a fixed table,
 * to a single-byte legacy code page, with the Western page as the default.
 */
#include "text/legacy_code_page.h"

#include <cstdlib>
#include <utility>

namespace quendry {
namespace {

constexpr std::string_view kWestern = "windows-1252";
constexpr std::string_view kCentralEuropean = "windows-1250";

// Searched one entry at a time on the language part alone, so territory and codeset play no part;
// languages missing from the table get the Western page.
constexpr std::pair<std::string_view, std::string_view> kCodePageOfLanguage[] = {
    {"cs", kCentralEuropean}, {"pl", kCentralEuropean}, {"hu", kCentralEuropean},
    {"sk", kCentralEuropean}, {"sl", kCentralEuropean}, {"hr", kCentralEuropean},
    {"ro", kCentralEuropean}, {"sq", kCentralEuropean}, {"bs", kCentralEuropean},
    {"tk", kCentralEuropean}, {"ru", "windows-1251"},   {"uk", "windows-1251"},
    {"be", "windows-1251"},   {"bg", "windows-1251"},   {"mk", "windows-1251"},
    {"sr", "windows-1251"},   {"kk", "windows-1251"},   {"ky", "windows-1251"},
    {"tt", "windows-1251"},   {"mn", "windows-1251"},   {"ba", "windows-1251"},
    {"tg", "windows-1251"},   {"sah", "windows-1251"},  {"cv", "windows-1251"},
    {"el", "windows-1253"},   {"tr", "windows-1254"},   {"az", "windows-1254"},
    {"uz", "windows-1254"},   {"he", "windows-1255"},   {"yi", "windows-1255"},
    {"ar", "windows-1256"},   {"fa", "windows-1256"},   {"ur", "windows-1256"},
    {"ps", "windows-1256"},   {"ug", "windows-1256"},   {"ckb", "windows-1256"},
    {"sd", "windows-1256"},   {"et", "windows-1257"},   {"lv", "windows-1257"},
    {"lt", "windows-1257"},   {"vi", "windows-1258"},   {"th", "windows-874"},
};

}  // namespace

std::string UserLocaleName() {
  // LC_ALL takes precedence over LC_CTYPE, which takes precedence over LANG, and an empty value
  // counts as unset. With none of them set, the empty result later maps to the Western page.
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return "";
}

std::string_view LegacyCodePageName(std::string_view locale) {
  // language[_territory][.codeset][@modifier]
  const std::string_view language = locale.substr(0, locale.find_first_of("_.@"));
  // Serbian written in Latin letters uses the Central European page.
  if (language == "sr" && locale.find("@latin") != std::string_view::npos) return kCentralEuropean;
  // For example, "sr_RS" gives the language "sr" and its entry here, while "sr_RS@latin" was
  // already handled above. "C.UTF-8" gives "C", which matches no entry, so it gets the default.
  for (const auto& [name, code_page] : kCodePageOfLanguage) {
    if (name == language) return code_page;
  }
  return kWestern;
}

}  // namespace quendry
