#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quendry {

// The lines of a whole file, as the engine's line splitter cuts them. A line end at the
// very end does not start a further empty line; no bytes at all give one empty line.
std::vector<std::string> SplitLines(std::string_view bytes);

}  // namespace quendry
