#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "fsio/byte_source.h"

namespace quendry {

// Reads a source block by block into one buffer, kept from source to source, and hands it
// over as runs of whole lines. A line longer than the buffer goes over piece by piece, so
// that memory stays bounded whatever its length; the buffer grows only when a piece gets
// nowhere.
class BlockReader {
 public:
  struct Run {
    const char* begin;
    const char* end;
    // Part of a line that goes on (no LF in it): ResumeAt says where the next run starts.
    bool piece = false;
    // The source's last run; its last line may lack its line end.
    bool last = false;
    // Nothing followed the skipped bytes: the run is one empty line, its LF not the source's.
    bool no_text = false;
    // The source stalled: the run holds the whole lines that arrived (perhaps none), and a
    // line begun after them waits in the buffer for the rest.
    bool stalled = false;
  };

  explicit BlockReader(std::size_t block_size);

  // Fills the buffer from the start of a source (with a whole UTF-8 mark at least, however
  // small the block, and from a source that stalls, a whole byte-order mark at least) and
  // returns what it holds.
  std::string_view ReadFirst(ByteSource& source);
  // Starts handing over the source whose first first_block bytes ReadFirst holds; the first
  // skip of them are no text.
  void Start(std::size_t first_block, std::size_t skip);
  // The next run; call only until a last one.
  Run Next(ByteSource& source);
  // After a piece: the bytes from stop on start the next run.
  void ResumeAt(const char* stop);

  // Bytes of the source handed over or held since Start.
  std::uint64_t bytes_read() const { return bytes_read_; }
  std::size_t capacity() const { return capacity_; }
  // Gives back memory a very long line took.
  void Shrink();

 private:
  void EnsureCapacity(std::size_t capacity);

  std::size_t block_size_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t filled_ = 0;
  std::size_t taken_ = 0;  // bytes at the buffer's start the runs so far took
  bool grow_ = false;      // the last piece got less than half of what the buffer held
  std::size_t first_block_ = 0;
  bool started_ = false;  // the first run went
  std::size_t skip_ = 0;
  std::uint64_t bytes_read_ = 0;
};

}  // namespace quendry
