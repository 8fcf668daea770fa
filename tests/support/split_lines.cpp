/*
 * Cuts a buffer into lines with the engine's LineAt and drops each line's end bytes.
 */
#include "tests/support/split_lines.h"

#include "engine/line_splitter.h"

namespace quendry {

std::vector<std::string> SplitLines(std::string_view bytes) {
  std::vector<std::string> lines;
  const char* p = bytes.data();
  const char* end = p + bytes.size();
  // A do loop, so that no bytes at all still give one empty line.
  do {
    const LineSpan line = LineAt(p, end);
    lines.emplace_back(line.begin, line.content_end);
    p = line.next;
  } while (p != end);
  return lines;
}

}  // namespace quendry
