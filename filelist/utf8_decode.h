#pragma once

#include <cstddef>
#include <string_view>

namespace quendry {

// One character read from UTF-8 text. An ill-formed sequence (stray or truncated byte,
// overlong form, surrogate, beyond U+10FFFF) is one invalid unit of length 1 whose code
// is the byte itself.
struct Utf8Char {
  char32_t code;
  std::size_t length;
  bool valid;
};

// Decodes the character starting at text[pos]; pos must be inside text.
Utf8Char DecodeUtf8At(std::string_view text, std::size_t pos);

}  // namespace quendry
