#include "filelist/name_chars.h"

#include "filelist/utf8_decode.h"

namespace quendry {

bool HasBadNameChars(std::string_view name) {
  for (std::size_t pos = 0; pos < name.size();) {
    const Utf8Char c = DecodeUtf8At(name, pos);
    if (!c.valid || c.code < 0x20 || (c.code >= 0x7F && c.code <= 0x9F) || c.code == U'?') {
      return true;
    }
    pos += c.length;
  }
  return false;
}

}  // namespace quendry
