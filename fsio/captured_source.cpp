/*
 * Reads replay what was kept, then go on in the source, and each new byte is kept so that Rewind
 * can replay it. Kept bytes stay in held_ until one more would pass kHeldBytes; from then on all
 * of them live in spilled_.
 */
#include "fsio/captured_source.h"

#include <algorithm>
#include <cstring>

namespace quendry {

std::size_t CapturedSource::Read(char* buffer, std::size_t size) {
  const std::size_t done = position_ < kept_ ? ReadKept(buffer, size) : 0;
  if (done == size) return done;
  // Only the part the kept bytes could not fill comes from the source, which resumes where the
  // earlier reading stopped.
  const std::size_t got = source_.Read(buffer + done, size - done);
  Keep(buffer + done, got);
  position_ += got;
  return done + got;
}

std::size_t CapturedSource::ReadKept(char* buffer, std::size_t size) {
  const std::size_t wanted =
      static_cast<std::size_t>(std::min<std::uint64_t>(size, kept_ - position_));
  if (spilling_) {
    const std::size_t got = spilled_.ReadAt(position_, buffer, wanted);
    position_ += got;
    return got;
  }
  std::memcpy(buffer, held_.data() + position_, wanted);
  position_ += wanted;
  return wanted;
}

void CapturedSource::Keep(const char* data, std::size_t size) {
  if (size == 0) return;
  // When spilling starts, the held bytes are written to the file first, so that each byte's file
  // offset equals its reading position.
  if (!spilling_ && held_.size() + size > kHeldBytes) {
    spilled_.Write(held_.data(), held_.size());
    std::string().swap(held_);
    spilling_ = true;
  }
  if (spilling_) {
    spilled_.Write(data, size);
  } else {
    held_.append(data, size);
  }
  kept_ += size;
}

}  // namespace quendry
