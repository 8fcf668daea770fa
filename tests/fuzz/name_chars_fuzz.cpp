// HasBadNameChars against ICU's UTF-8 decoder and the list of refused characters.
#include <unicode/utf8.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "filelist/name_chars.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  bool bad = false;
  const auto length = static_cast<std::int32_t>(size);
  // Stops at the first refused character, since one is enough to decide.
  for (std::int32_t i = 0; i < length && !bad;) {
    UChar32 c;
    U8_NEXT(data, i, length, c);
    // U8_NEXT gives a negative c for an ill-formed sequence, so c < 0x20 also counts those as
    // refused. The other tests cover C0 controls, DEL, C1 controls and '?'.
    bad = c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == '?';
  }
  if (quendry::HasBadNameChars({reinterpret_cast<const char*>(data), size}) != bad) {
    std::fprintf(stderr, "HasBadNameChars mismatch\n");
    std::abort();
  }
  return 0;
}
