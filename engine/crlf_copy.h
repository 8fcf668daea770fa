#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace quendry {

// Room CopyWithCrLf may need for size input bytes holding at most lfs LFs: a CR before
// each LF, and a vector store's worth beyond the end. A tight bound keeps the room that
// a std::string zero-fills small.
constexpr std::size_t CrLfCopyRoom(std::size_t size, std::uint64_t lfs) {
  return size + static_cast<std::size_t>(std::min<std::uint64_t>(size, lfs)) + 16;
}

// Copies [begin, end) to `to`, putting a CR before every LF that has none; begin starts a
// line. `to` has CrLfCopyRoom(end - begin, lfs) bytes, lfs at least the LFs in [begin,
// end); the bytes after the returned end are scratch. Copies sixteen bytes a step without
// a branch per line where the processor can.
char* CopyWithCrLf(const char* begin, const char* end, char* to);

}  // namespace quendry
