#pragma once

#include <string>
#include <string_view>

#include "engine/input_file.h"
#include "text/text_detection.h"
#include "text/text_encoding.h"

namespace quendry {

// How a file's text is turned into UTF-8 to be shown, the way the processor reads it.
struct TextDecoding {
  std::string converter;  // an ICU converter name; empty: UTF-8 as it stands
  std::string_view mark;  // the signature the file starts with, not part of its text
};

// How the processor reads `input` in `encoding`: refused files (binary, UTF-32) are
// never shown, so any other answer for them does. Leaves the input at its start.
TextDecoding DecodingOf(InputFile& input, const TextEncoding& encoding, BinaryFiles binary_files);

}  // namespace quendry
