#pragma once

#include <string>
#include <string_view>

namespace quendry {

// The bytes of UTF-16 text in one byte order, with a byte-order mark or without.
inline std::string Utf16Bytes(std::u16string_view text, bool big_endian, bool with_mark = true) {
  std::string bytes;
  const auto put = [&](char16_t unit) {
    const auto high = static_cast<char>(unit >> 8);
    const auto low = static_cast<char>(unit & 0xFF);
    bytes.push_back(big_endian ? high : low);
    bytes.push_back(big_endian ? low : high);
  };
  if (with_mark) put(u'\uFEFF');
  for (const char16_t unit : text) put(unit);
  return bytes;
}

// The bytes of UTF-32 text in one byte order, without a byte-order mark.
inline std::string Utf32Bytes(std::u32string_view text, bool big_endian) {
  std::string bytes;
  for (const char32_t c : text) {
    for (int i = 0; i < 4; ++i) {
      const int shift = big_endian ? 24 - 8 * i : 8 * i;
      bytes.push_back(static_cast<char>((c >> shift) & 0xFF));
    }
  }
  return bytes;
}

}  // namespace quendry
