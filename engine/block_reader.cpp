/*
 * Keeps one growable buffer across sources: ReadFirst fills it, and Start resets the counts for
 * that source. Each Next slides out what earlier runs took, reads more and cuts the run after its
 * last LF. A full buffer with no LF goes over whole as a piece, and ResumeAt records how much of
 * it was used. A piece that used less than what remained makes the next Next double the capacity.
 */
#include "engine/block_reader.h"

#include <algorithm>
#include <cstring>

#include "text/byte_order_marks.h"

namespace quendry {
namespace {

// The one empty line given for a source with nothing past its skipped bytes.
constexpr char kOneEmptyLine[] = "\n";

}  // namespace

BlockReader::BlockReader(std::size_t block_size)
    : block_size_(std::max<std::size_t>(block_size, 1)) {
  EnsureCapacity(block_size_);
}

void BlockReader::EnsureCapacity(std::size_t capacity) {
  if (capacity <= capacity_) return;
  auto grown = std::make_unique_for_overwrite<char[]>(capacity);
  if (capacity_ > 0) std::memcpy(grown.get(), buffer_.get(), capacity_);
  buffer_ = std::move(grown);
  capacity_ = capacity;
}

void BlockReader::Shrink() {
  // Only a buffer over four blocks is dropped: with 64 KiB blocks, 512 KiB goes back to 64 KiB,
  // while 256 KiB stays.
  if (capacity_ <= 4 * block_size_) return;
  capacity_ = 0;
  buffer_.reset();
  EnsureCapacity(block_size_);
}

std::string_view BlockReader::ReadFirst(ByteSource& source) {
  // At least the UTF-8 mark's size, so that mark fits whatever block_size is.
  EnsureCapacity(kUtf8Mark.size());
  std::size_t got = source.Read(buffer_.get(), capacity_);
  // A source that stalls within a byte-order mark is read on until the mark is whole.
  const std::size_t mark_room = std::min(capacity_, kLongestMarkSize);
  while (got < mark_room && source.stalled()) {
    got += source.Read(buffer_.get() + got, capacity_ - got);
  }
  return {buffer_.get(), got};
}

void BlockReader::Start(std::size_t first_block, std::size_t skip) {
  first_block_ = first_block;
  started_ = false;
  skip_ = skip;
  filled_ = 0;
  taken_ = 0;
  grow_ = false;
  bytes_read_ = 0;
}

BlockReader::Run BlockReader::Next(ByteSource& source) {
  std::size_t got = first_block_;
  // The first run uses what ReadFirst already holds; each later run first moves the untaken tail
  // to the front.
  if (started_) {
    filled_ -= taken_;
    std::memmove(buffer_.get(), buffer_.get() + taken_, filled_);
    if (grow_) EnsureCapacity(capacity_ * 2);
    got = source.Read(buffer_.get() + filled_, capacity_ - filled_);
  }
  // A read that leaves room is a stall if the source says so, else the end; a full buffer is
  // neither.
  const bool stalled = got < capacity_ - filled_ && source.stalled();
  const bool at_end = got < capacity_ - filled_ && !stalled;
  const std::size_t skip = started_ ? 0 : skip_;
  started_ = true;
  taken_ = 0;
  grow_ = false;
  filled_ += got;
  bytes_read_ += got;
  const char* begin = buffer_.get() + skip;
  const char* end = buffer_.get() + filled_;
  if (!at_end) {
    const auto* lf = static_cast<const char*>(memrchr(begin, '\n', filled_ - skip));
    if (lf == nullptr && stalled) {
      // With no whole line yet, taken_ = skip, so the skipped bytes are not handed over when the
      // rest arrives.
      taken_ = skip;
      return {begin, begin, false, false, false, true};
    }
    if (lf == nullptr) return {begin, end, true, false, false};
    end = lf + 1;
  } else if (bytes_read_ == skip_) {
    return {kOneEmptyLine, kOneEmptyLine + 1, false, true, true};
  }
  taken_ = static_cast<std::size_t>(end - buffer_.get());
  return {begin, end, false, at_end, false, stalled};
}

void BlockReader::ResumeAt(const char* stop) {
  taken_ = static_cast<std::size_t>(stop - buffer_.get());
  // For example, stopping after 100 of 300 filled bytes leaves 200, more than was taken, so the
  // buffer doubles on the next Next.
  grow_ = taken_ < filled_ - taken_;
}

}  // namespace quendry
