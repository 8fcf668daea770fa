/*
 * Scans a name one UTF-8 code point at a time and stops at the first invalid sequence, control
 * character or "?".
 */
#include "filelist/name_chars.h"

#include "text/utf8.h"

namespace quendry {

bool HasBadNameChars(std::string_view name) {
  for (std::size_t pos = 0; pos < name.size();) {
    const Utf8Unit c = DecodeUtf8(name, pos);
    if (!c.valid() || c.code_point < 0x20 || (c.code_point >= 0x7F && c.code_point <= 0x9F) ||
        c.code_point == '?') {
      return true;
    }
    pos += c.length;
  }
  return false;
}

}  // namespace quendry
