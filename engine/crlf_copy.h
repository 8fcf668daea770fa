#pragma once

#include <cstddef>

namespace quendry {

// Room CopyWithCrLf may need for size input bytes: a CR before each, and a vector store's
// worth beyond the end.
constexpr std::size_t CrLfCopyRoom(std::size_t size) { return 2 * size + 16; }

// Copies [begin, end) to `to`, putting a CR before every LF that has none; begin starts a
// line. `to` has CrLfCopyRoom(end - begin) bytes; the bytes after the returned end are
// scratch. Copies sixteen bytes a step without a branch per line where the processor can.
char* CopyWithCrLf(const char* begin, const char* end, char* to);

}  // namespace quendry
