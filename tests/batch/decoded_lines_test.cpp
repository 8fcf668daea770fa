/*
 * Reads whole files through DecodedLines and checks each line's text and the terminator that ended
 * it. It does this for raw bytes and for UTF-16LE text after its byte order mark.
 */
#include "batch/decoded_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fsio/input_file.h"
#include "tests/support/temp_folder.h"
#include "text/byte_order_marks.h"

namespace quendry {
namespace {

using Line = std::pair<std::string, LineTerminator>;

// Writes the bytes to a fresh temporary file and collects every line until Next returns false; the
// folder is removed when LinesOf returns.
std::vector<Line> LinesOf(std::string_view bytes, const TextDecoding& decoding) {
  const TempFolder folder;
  InputFile input(folder.Write("in.txt", bytes));
  DecodedLines lines(&input, decoding);
  std::vector<Line> read;
  for (TextLine line; lines.Next(line);) read.emplace_back(line.text, line.terminator);
  return read;
}

TEST(DecodedLinesTest, EachLineKeepsWhatEndedIt) {
  const std::vector<Line> expected = {
      {"a", LineTerminator::kCrLf}, {"b", LineTerminator::kLf}, {"c", LineTerminator::kNone}};
  EXPECT_EQ(LinesOf("a\r\nb\nc", {"", ""}), expected);
  // The explicit length 12 is needed because the literal holds NUL bytes: a, \r, \n, b, \n, c,
  // each followed by 0. Decoded, it must give the same three lines as the byte case.
  EXPECT_EQ(LinesOf(std::string(kUtf16LittleEndianMark) + std::string("a\0\r\0\n\0b\0\n\0c\0", 12),
                    {"UTF-16LE", kUtf16LittleEndianMark}),
            expected);
}

}  // namespace
}  // namespace quendry
