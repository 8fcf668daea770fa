#pragma once

#include <string>
#include <string_view>

#include "text/text_reading.h"

namespace quendry {

// How a file's text is turned into UTF-8 to be shown.
struct TextDecoding {
  std::string converter;  // an ICU converter name; empty: UTF-8 as it stands
  std::string_view mark;  // the signature the file starts with, not part of its text
};

// The decoding of a file read as the processor reported.
TextDecoding DecodingOf(const TextReading& reading);

}  // namespace quendry
