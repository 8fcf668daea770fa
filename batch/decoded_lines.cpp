/*
 * Splits a byte source into UTF-8 lines. ReadMore decodes 64 KiB blocks into decoded_, dropping
 * text already used and a leading mark, and Next looks for each LF in what is buffered. Once a
 * line's unterminated part grows past 1 MiB, all but its last byte move into a shared temporary
 * file, so memory stays bounded. SameText and ForEachPiece read such a line as its file part
 * followed by its text.
 */
#include "batch/decoded_lines.h"

#include <algorithm>

namespace quendry {
namespace {

constexpr std::size_t kBlockBytes = std::size_t{64} << 10;
// A line longer than this starts in a temporary file.
constexpr std::size_t kHeldLineBytes = std::size_t{1} << 20;

// Up to `size` bytes of the line's text from `offset` on; fewer only at its end.
std::size_t ReadText(const TextLine& line, std::uint64_t offset, char* data, std::size_t size) {
  // Reads from the file part first, then continues in text at the offset past the file part; a
  // line held whole reads only from text.
  std::size_t done = 0;
  if (line.start != nullptr && offset < line.start_size) {
    done = line.start->ReadAt(
        offset, data,
        static_cast<std::size_t>(std::min<std::uint64_t>(size, line.start_size - offset)));
    offset += done;
  }
  const std::uint64_t at = offset - line.start_size;
  if (done < size && at < line.text.size()) {
    const std::size_t more = std::min(size - done, line.text.size() - static_cast<std::size_t>(at));
    line.text.copy(data + done, more, static_cast<std::size_t>(at));
    done += more;
  }
  return done;
}

}  // namespace

bool SameText(const TextLine& a, const TextLine& b) {
  if (a.start == nullptr && b.start == nullptr) return a.text == b.text;
  const std::uint64_t size = a.start_size + a.text.size();
  // Lines of different total length differ; otherwise both are read in 64 KiB blocks at the same
  // offsets, so a line partly in a file can still equal one held whole.
  if (size != b.start_size + b.text.size()) return false;
  std::string a_block(kBlockBytes, '\0');
  std::string b_block(kBlockBytes, '\0');
  for (std::uint64_t offset = 0; offset < size; offset += kBlockBytes) {
    const std::size_t got = ReadText(a, offset, a_block.data(), kBlockBytes);
    if (ReadText(b, offset, b_block.data(), kBlockBytes) != got ||
        a_block.compare(0, got, b_block, 0, got) != 0) {
      return false;
    }
  }
  return true;
}

void ForEachPiece(const TextLine& line, const std::function<void(std::string_view)>& sink) {
  if (line.start != nullptr) line.start->CopyTo(sink);
  sink(line.text);
}

DecodedLines::DecodedLines(ByteSource* input, const TextDecoding& decoding)
    : input_(input),
      mark_(decoding.mark),
      decoder_(decoding.converter),
      block_(std::make_unique_for_overwrite<char[]>(kBlockBytes)),
      at_end_(input == nullptr) {}

bool DecodedLines::ReadMore() {
  if (at_end_) return false;
  const std::size_t got = input_->Read(block_.get(), kBlockBytes);
  // A short read is taken as the end of the input.
  at_end_ = got < kBlockBytes;
  std::string_view bytes(block_.get(), got);
  // A block always holds a whole mark.
  if (first_block_ && !mark_.empty() && bytes.starts_with(mark_)) bytes.remove_prefix(mark_.size());
  first_block_ = false;
  // Dropping what earlier lines used leaves the unfinished line at the front, where Next resumes
  // its search.
  decoded_.erase(0, position_);
  position_ = 0;
  decoder_.Decode(bytes.data(), bytes.size(), at_end_, decoded_);
  return true;
}

void DecodedLines::MoveToStart(TextLine& line) {
  // The last byte may be the CR of a CR LF end.
  const std::size_t size = decoded_.size() - position_ - 1;
  if (line.start == nullptr) line.start = std::make_shared<TemporaryFile>();
  line.start->Write(decoded_.data() + position_, size);
  line.start_size += size;
  position_ += size;
}

bool DecodedLines::Next(TextLine& line) {
  // A line another holder still shares its start with keeps it.
  line.start.reset();
  line.start_size = 0;
  std::size_t searched = position_;
  for (;;) {
    const std::size_t lf = decoded_.find('\n', searched);
    if (lf != std::string::npos) {
      // The check lf > position_ keeps a byte of the previous line from counting as this line's
      // CR; an LF right at position_ gives an empty line.
      const bool crlf = lf > position_ && decoded_[lf - 1] == '\r';
      line.text.assign(decoded_, position_, lf - position_ - (crlf ? 1 : 0));
      line.terminator = crlf ? LineTerminator::kCrLf : LineTerminator::kLf;
      position_ = lf + 1;
      return true;
    }
    if (decoded_.size() - position_ > kHeldLineBytes) MoveToStart(line);
    // Resuming here skips the bytes already found to hold no LF.
    searched = decoded_.size() - position_;  // ReadMore moves the rest to the start
    if (!ReadMore()) break;
  }
  // At the end, leftover text with no LF is a last line ending in kNone; nothing left means there
  // are no more lines.
  if (position_ == decoded_.size()) return false;
  line.text.assign(decoded_, position_);
  line.terminator = LineTerminator::kNone;
  position_ = decoded_.size();
  return true;
}

}  // namespace quendry
