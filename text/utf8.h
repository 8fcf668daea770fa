#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quendry {

// One unit of UTF-8 text: a character, or a single byte that does not start a
// well-formed sequence (code_point < 0, length 1): a stray or cut-short byte, an overlong
// form, a surrogate or a value past U+10FFFF.
struct Utf8Unit {
  std::int32_t code_point;
  std::size_t length;

  bool valid() const { return code_point >= 0; }
};

// The unit at p; needs p < end.
Utf8Unit DecodeUtf8(const unsigned char* p, const unsigned char* end);

// The unit at text[pos]; needs pos < text.size().
inline Utf8Unit DecodeUtf8(std::string_view text, std::size_t pos) {
  const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
  return DecodeUtf8(begin + pos, begin + text.size());
}

// Where the unit that ends at `at` starts, reading units from `first`, which starts one
// (first < at <= end).
const unsigned char* StartOfUtf8UnitEndingAt(const unsigned char* first, const unsigned char* at,
                                             const unsigned char* end);

// Whether the bytes are well-formed UTF-8.
bool IsValidUtf8(const char* begin, const char* end);

// Where the bytes end once a sequence that `end` cuts short is left out, for text read in
// blocks: the rest of that character is yet to come.
const char* WholeUtf8SequencesEnd(const char* begin, const char* end);

}  // namespace quendry
