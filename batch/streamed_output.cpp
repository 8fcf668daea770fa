/*
 * Holds a result until Publish, first in a string and, once it reaches kHeldBytes, in a temporary
 * file. Publish then writes everything held to the stream and adds its size to published_.
 */
#include "batch/streamed_output.h"

#include <cerrno>

#include "base/file_error.h"

namespace quendry {
namespace {

// 2 shifted left by 20 is 2,097,152 bytes.
constexpr std::size_t kHeldBytes = std::size_t{2} << 20;

}  // namespace

void StreamedOutput::Write(const char* data, std::size_t size) {
  started_ = true;
  if (spilling_) {
    spilled_.Write(data, size);
    return;
  }
  held_.append(data, size);
  // From the write that brings held_ to the limit, all of it moves to the file, and later writes
  // go straight there until Publish.
  if (held_.size() < kHeldBytes) return;
  spilled_.Write(held_.data(), held_.size());
  held_.clear();
  spilling_ = true;
}

void StreamedOutput::Abandon() {
  held_.clear();
  spilled_.Abandon();
  spilling_ = false;
  started_ = false;
}

void StreamedOutput::CutBackTo(std::uint64_t size) {
  // Sizes count from the start of the whole result: with 100 bytes published, CutBackTo(130) keeps
  // 30 held bytes.
  const std::uint64_t kept = size - published_;
  if (spilling_) {
    spilled_.CutBackTo(kept);
  } else {
    held_.resize(static_cast<std::size_t>(kept));
  }
}

void StreamedOutput::Publish() {
  if (spilling_) {
    std::uint64_t copied = 0;
    spilled_.CopyTo([&](std::string_view block) {
      out_.write(block.data(), static_cast<std::streamsize>(block.size()));
      copied += block.size();
    });
    spilled_.Abandon();
    spilling_ = false;
    published_ += copied;
  } else if (!held_.empty()) {
    out_.write(held_.data(), static_cast<std::streamsize>(held_.size()));
    published_ += held_.size();
    held_.clear();
  } else {
    return;
  }
  out_.flush();
  // Standard output took no more: the rest of the input is not worth reading.
  if (!out_) throw FileError::FromErrno(FileError::Stage::kWrite, errno != 0 ? errno : EIO);
}

}  // namespace quendry
