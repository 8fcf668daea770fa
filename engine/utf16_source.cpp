#include "engine/utf16_source.h"

#include <algorithm>
#include <cstring>

namespace quendry {
namespace {

// A lead surrogate and a lone byte may wait for the next block.
constexpr std::size_t kCarriedBytes = 3;

}  // namespace

Utf16Source::Utf16Source(std::size_t block_size)
    : block_size_(std::max<std::size_t>(block_size, 1)) {}

void Utf16Source::Start(ByteSource& source, bool big_endian) {
  // Made for the first UTF-16 file only: most runs meet none.
  if (!raw_) {
    raw_ = std::make_unique_for_overwrite<char[]>(block_size_ + kCarriedBytes);
    decoded_ =
        std::make_unique_for_overwrite<char[]>(Utf16Decoder::Room(block_size_ + kCarriedBytes));
  }
  source_ = &source;
  decoder_ = Utf16Decoder(big_endian);
  raw_filled_ = 0;
  decoded_size_ = 0;
  decoded_given_ = 0;
  at_end_ = false;
  source_stalled_ = false;
  stalled_ = false;
  bytes_read_ = 0;
}

void Utf16Source::Refill() {
  const std::size_t got = source_->Read(raw_.get() + raw_filled_, block_size_);
  bytes_read_ += got;
  source_stalled_ = source_->stalled();
  at_end_ = got < block_size_ && !source_stalled_;
  raw_filled_ += got;
  const Utf16Decoder::Decoded decoded =
      decoder_.Decode(raw_.get(), raw_.get() + raw_filled_, at_end_, decoded_.get());
  decoded_size_ = static_cast<std::size_t>(decoded.end - decoded_.get());
  decoded_given_ = 0;
  raw_filled_ -= static_cast<std::size_t>(decoded.stop - raw_.get());
  std::memmove(raw_.get(), decoded.stop, raw_filled_);
}

std::size_t Utf16Source::Read(char* buffer, std::size_t size) {
  std::size_t given = 0;
  stalled_ = false;
  for (;;) {
    const std::size_t taken = std::min(size - given, decoded_size_ - decoded_given_);
    std::memcpy(buffer + given, decoded_.get() + decoded_given_, taken);
    given += taken;
    decoded_given_ += taken;
    if (given == size || (at_end_ && decoded_given_ == decoded_size_)) return given;
    // What arrived is given before waiting for more; a stall that brought no whole unit
    // waits at once.
    if (source_stalled_ && given > 0) {
      stalled_ = true;
      return given;
    }
    Refill();
  }
}

}  // namespace quendry
