#pragma once

#include <string_view>

#include "text/code_page.h"
#include "text/text_detection.h"

namespace quendry {

// How a file's bytes were read as text, as decided once by whoever read it.
struct TextReading {
  TextLayout layout = TextLayout::kBytes;
  // 8-bit text: the code page it was read in; null where either reading ("auto") gives
  // the same result and neither was checked.
  const CodePage* code_page = nullptr;
  std::string_view mark;  // the signature it starts with, not its text, or ""
};

}  // namespace quendry
