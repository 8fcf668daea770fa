#pragma once

#include <cstddef>
#include <cstdint>

namespace quendry {

// One unit of UTF-8 text: a character, or a single byte that does not start a valid
// sequence (code_point < 0, length 1).
struct Utf8Unit {
  std::int32_t code_point;
  int length;
};

// The unit at p; needs p < end.
Utf8Unit DecodeUtf8(const unsigned char* p, const unsigned char* end);

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF).
bool IsValidUtf8(const char* begin, const char* end);

}  // namespace quendry
