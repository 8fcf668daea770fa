/*
 * Reads the input in 64 KiB blocks and drops the mark from the start of the first block. The
 * decoded UTF-8 is appended to decoded_, and Next hands out one line at a time from position_.
 * Before each new block, ReadMore erases what was already handed out, so decoded_ holds only text
 * not yet returned plus the new block.
 */
#include "cli/decoded_lines.h"

namespace quendry {
namespace {

constexpr std::size_t kBlockBytes = std::size_t{64} << 10;

}  // namespace

DecodedLines::DecodedLines(InputFile* input, const TextDecoding& decoding)
    : input_(input),
      mark_(decoding.mark),
      decoder_(decoding.converter),
      block_(std::make_unique_for_overwrite<char[]>(kBlockBytes)),
      at_end_(input == nullptr) {}

bool DecodedLines::ReadMore() {
  if (at_end_) return false;
  const std::size_t got = input_->Read(block_.get(), kBlockBytes);
  // A read that returns less than a whole block is taken as the end. A full block that happens to
  // end the input needs one more read, which returns 0.
  at_end_ = got < kBlockBytes;
  std::string_view bytes(block_.get(), got);
  // A block always holds a whole mark.
  if (first_block_ && !mark_.empty() && bytes.starts_with(mark_)) bytes.remove_prefix(mark_.size());
  first_block_ = false;
  decoded_.erase(0, position_);
  position_ = 0;
  // at_end_ tells the decoder whether this is the last block.
  decoder_.Decode(bytes.data(), bytes.size(), at_end_, decoded_);
  return true;
}

bool DecodedLines::Next(TextLine& line) {
  std::size_t searched = position_;
  for (;;) {
    const std::size_t lf = decoded_.find('\n', searched);
    if (lf != std::string::npos) {
      // The CR counts as part of the line end only when it lies inside this line, after position_.
      const bool crlf = lf > position_ && decoded_[lf - 1] == '\r';
      line.text.assign(decoded_, position_, lf - position_ - (crlf ? 1 : 0));
      line.end = crlf ? LineEnd::kCrLf : LineEnd::kLf;
      position_ = lf + 1;
      return true;
    }
    // The bytes already searched move to the start, so the search resumes just past them. For
    // example, with position_ 100 and size 150, the 50 searched bytes become 0..49, and the search
    // restarts at 50.
    searched = decoded_.size() - position_;  // ReadMore moves the rest to the start
    if (!ReadMore()) break;
  }
  // Returns false only when nothing follows the last LF. Otherwise the remaining text is the last
  // line, ended by kNone.
  if (position_ == decoded_.size()) return false;
  line.text.assign(decoded_, position_);
  line.end = LineEnd::kNone;
  position_ = decoded_.size();
  return true;
}

}  // namespace quendry
