#include "engine/replayed_start.h"

#include <algorithm>
#include <cstring>

namespace quendry {

std::size_t ReplayedStart::Read(char* buffer, std::size_t size) {
  if (start_.empty()) {
    const std::size_t got = rest_.Read(buffer, size);
    stalled_ = rest_.stalled();
    return got;
  }
  const std::size_t given = std::min(size, start_.size());
  std::memcpy(buffer, start_.data(), given);
  start_.remove_prefix(given);
  // Reading on from the rest might wait, with the start not yet passed on.
  stalled_ = given < size;
  return given;
}

}  // namespace quendry
