#include "fsio/unchanged_check.h"

#include <algorithm>
#include <cstring>

#include "base/file_error.h"

namespace quendry {
namespace {

// Compared a piece at a time, so a result that differs early costs little reading.
constexpr std::size_t kComparePiece = std::size_t{64} << 10;

}  // namespace

UnchangedCheck::UnchangedCheck(ResultWriter& target, const InputFile& input)
    : target_(target), input_(input) {}

void UnchangedCheck::Start() {
  if (matching_) {
    started_ = true;
  } else {
    target_.Start();
  }
}

void UnchangedCheck::Write(const char* data, std::size_t size) {
  if (matching_) {
    started_ = true;
    std::size_t same = 0;
    while (same < size) {
      const std::size_t piece = std::min(size - same, kComparePiece);
      scratch_.resize(piece);
      const std::size_t got = input_.ReadAt(matched_ + same, scratch_.data(), piece);
      if (got != piece || std::memcmp(scratch_.data(), data + same, piece) != 0) break;
      same += piece;
    }
    if (same == size) {
      matched_ += size;
      return;
    }
    Diverge();
  }
  target_.Write(data, size);
}

void UnchangedCheck::Diverge() {
  matching_ = false;
  target_.Start();
  std::uint64_t copied = 0;
  scratch_.resize(kComparePiece);
  while (copied < matched_) {
    const auto piece =
        static_cast<std::size_t>(std::min<std::uint64_t>(matched_ - copied, kComparePiece));
    // The bytes were read moments ago; a file cut short since then fails.
    if (input_.ReadAt(copied, scratch_.data(), piece) != piece) {
      throw FileError(FileError::Stage::kRead, "File changed while it was read");
    }
    target_.Write(scratch_.data(), piece);
    copied += piece;
  }
  scratch_.clear();
  scratch_.shrink_to_fit();
}

void UnchangedCheck::Abandon() {
  target_.Abandon();
  matching_ = true;
  started_ = false;
  matched_ = 0;
}

void UnchangedCheck::CutBackTo(std::uint64_t size) {
  if (matching_) {
    matched_ = std::min(matched_, size);
  } else {
    target_.CutBackTo(size);
  }
}

bool UnchangedCheck::Settle(std::uint64_t bytes_read) {
  if (!matching_) return false;
  // An empty file stays empty whether or not its result was started.
  if (matched_ == bytes_read && matched_ == static_cast<std::uint64_t>(input_.size())) return true;
  if (started_) Diverge();
  return false;
}

}  // namespace quendry
