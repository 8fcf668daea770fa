/*
 * Checks SplitLines, a test helper that cuts bytes into lines. LF and CRLF end a line, a final
 * line end adds no empty line, and empty input gives one empty line. A lone CR and every other
 * byte stay inside the line.
 */
#include "tests/support/split_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quendry {
namespace {

using Lines = std::vector<std::string>;

TEST(SplitLinesTest, LineEnds) {
  const struct {
    std::string bytes;
    Lines lines;
  } kCases[] = {
      {"", {""}},
      {"\n", {""}},
      {"\r\n", {""}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\n\r\n", {"a", ""}},
      {"a\n\n\nb", {"a", "", "", "b"}},
      {"a\rb\r", {"a\rb\r"}},  // a lone CR is an ordinary character
      {"a\r\r\nb", {"a\r", "b"}},
      {"\xEF\xBB\xBFx\n", {"\xEF\xBB\xBFx"}},
      {std::string("\0\x80\xFF\n", 4), {std::string("\0\x80\xFF", 3)}},
  };
  for (const auto& c : kCases) EXPECT_EQ(SplitLines(c.bytes), c.lines) << c.bytes;
}

}  // namespace
}  // namespace quendry
