#pragma once

#include <string>
#include <string_view>

namespace quendry {

// The encoding of text from the command line under the current locale (nl_langinfo(CODESET)).
std::string LocaleCharset();

// Converts text in the given charset to UTF-8. Throws std::invalid_argument, its message
// for the user, when the text is not valid in that charset or the charset is unknown.
std::string LocaleTextToUtf8(std::string_view text, const std::string& charset);

}  // namespace quendry
