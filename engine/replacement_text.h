#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "text/code_page.h"

namespace quendry {

// A replacement text with a character a file's code page cannot write: that file fails,
// nothing written for it.
class ReplacementNotWritable : public std::runtime_error {
 public:
  explicit ReplacementNotWritable(std::int32_t character);
};

// The bytes of a replacement text in code_page; null, or UTF-8: the text as it stands.
// Throws ReplacementNotWritable.
std::string EncodedReplacement(std::string_view text_utf8, const CodePage* code_page);

}  // namespace quendry
