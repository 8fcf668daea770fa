#pragma once

#include <string>
#include <string_view>

namespace quendry {

// The user's locale name: the first non-empty of LC_ALL, LC_CTYPE and LANG.
std::string UserLocaleName();

// The single-byte code page a system set to the locale's language would use for
// programs that are not Unicode ("windows-1252" for English, C/POSIX, unknown
// languages and languages whose code page is not single-byte).
std::string_view LegacyCodePageName(std::string_view locale);

}  // namespace quendry
