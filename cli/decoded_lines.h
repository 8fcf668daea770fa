#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "cli/text_decoding.h"
#include "cli/utf8_decoder.h"
#include "engine/input_file.h"

namespace quendry {

enum class LineEnd { kNone, kLf, kCrLf };

// One line of text, in UTF-8, without its line end.
struct TextLine {
  std::string text;
  LineEnd end = LineEnd::kNone;  // kNone only for a last line
};

// The lines of a file read from its start, decoded to UTF-8; a byte-order mark that
// signs the file is left out. A line is held whole, one at a time.
class DecodedLines {
 public:
  // input: null for a text without lines.
  DecodedLines(InputFile* input, const TextDecoding& decoding);

  // The next line; false after the last.
  bool Next(TextLine& line);

 private:
  // Decodes the next block; false at the end of the input.
  bool ReadMore();

  InputFile* input_;
  std::string_view mark_;
  Utf8Decoder decoder_;
  std::unique_ptr<char[]> block_;
  std::string decoded_;
  std::size_t position_ = 0;  // in decoded_, where the next line starts
  bool first_block_ = true;
  bool at_end_;
};

}  // namespace quendry
