#include "batch/text_decoding.h"

namespace quendry {

TextDecoding DecodingOf(const TextReading& reading) {
  switch (reading.layout) {
    case TextLayout::kUtf16LittleEndian:
      return {"UTF-16LE", reading.mark};
    case TextLayout::kUtf16BigEndian:
      return {"UTF-16BE", reading.mark};
    case TextLayout::kUtf32:
    case TextLayout::kBinary:
    case TextLayout::kBytes:
      break;
  }
  // No code page: either reading gives the same, and UTF-8 shows it.
  if (reading.code_page == nullptr || reading.code_page->is_utf8()) return {"", reading.mark};
  return {reading.code_page->name(), ""};
}

}  // namespace quendry
