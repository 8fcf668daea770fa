#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "batch/text_decoding.h"
#include "fsio/byte_source.h"
#include "fsio/temporary_file.h"
#include "text/utf8_decoder.h"

namespace quendry {

// What ended a decoded line.
enum class LineTerminator { kNone, kLf, kCrLf };

// One line of text, in UTF-8, without its line end. A line too long to hold in memory
// starts in a temporary file.
struct TextLine {
  std::shared_ptr<TemporaryFile> start;  // null for a line held whole
  std::uint64_t start_size = 0;
  std::string text;                                   // all of it, or what follows its start
  LineTerminator terminator = LineTerminator::kNone;  // kNone only for a last line
};

// Whether two lines have the same text.
bool SameText(const TextLine& a, const TextLine& b);
// Passes the line's text to `sink` piece by piece.
void ForEachPiece(const TextLine& line, const std::function<void(std::string_view)>& sink);

// The lines of a file read from its start, decoded to UTF-8; a byte-order mark that
// signs the file is left out. Memory stays bounded whatever the length of a line.
class DecodedLines {
 public:
  // input: null for a text without lines.
  DecodedLines(ByteSource* input, const TextDecoding& decoding);

  // The next line; false after the last.
  bool Next(TextLine& line);

 private:
  // Decodes the next block; false at the end of the input.
  bool ReadMore();
  // Moves the part of a long line read so far, but its last byte, into the line's start.
  void MoveToStart(TextLine& line);

  ByteSource* input_;
  std::string_view mark_;
  Utf8Decoder decoder_;
  std::unique_ptr<char[]> block_;
  std::string decoded_;
  std::size_t position_ = 0;  // in decoded_, where the next line starts
  bool first_block_ = true;
  bool at_end_;
};

}  // namespace quendry
