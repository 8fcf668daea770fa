#pragma once

#include <cstdint>

namespace quendry {

// The lines of a run of whole lines: one per LF, and one more for a last line without
// a line end.
std::uint64_t LinesIn(const char* begin, const char* end);

}  // namespace quendry
