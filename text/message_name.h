#pragma once

#include <string>
#include <string_view>

namespace quendry {

// A path as quendry-cli's messages show it: as it is, unless it holds a control character
// (U+0000 to U+001F, U+007F to U+009F) or bytes that are not UTF-8. Such a path is quoted
// in the shell's escaping style, 'a'$'\n''b', so it can neither fake a message line nor
// drive the terminal, and can be pasted back into a shell.
std::string MessageName(std::string_view path);

// The same, always within quotes: 'path' when nothing needs escaping.
std::string QuotedMessageName(std::string_view path);

// A name for a line-based format such as a diff header: as it is, unless it holds what a
// message would escape; then within double quotes with C escapes ("a\nb"), which patch
// tools read back.
std::string CQuotedName(std::string_view name);

}  // namespace quendry
