#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "fsio/input_file.h"
#include "fsio/result_writer.h"

namespace quendry {

// Stands before the writer of a result that is to replace its own input: while the bytes
// written are the input's own bytes, from its start, nothing reaches the writer. At the
// first byte that differs, the writer gets the input's bytes that matched so far and then
// everything from there on. Settle tells whether the result is the input byte for byte,
// so the file can be left as it is: no temporary file, no sync, same inode and times.
class UnchangedCheck final : public ResultWriter {
 public:
  UnchangedCheck(ResultWriter& target, const InputFile& input);

  void Start() override;
  void Write(const char* data, std::size_t size) override;
  bool started() const override { return started_ || target_.started(); }
  void Abandon() override;
  void CutBackTo(std::uint64_t size) override;

  // Once every byte is written, bytes_read being what was read of the input: true when the
  // result is the whole input as it stands, and then nothing reached the writer. Otherwise
  // the writer holds the whole result (started, when the result was). Throws FileError
  // (read stage) when the input was cut short while it was read.
  bool Settle(std::uint64_t bytes_read);

 private:
  // Hands the writer the input's first `matched_` bytes; from now on writes pass through.
  void Diverge();

  ResultWriter& target_;
  const InputFile& input_;
  bool matching_ = true;       // every byte so far was the input's byte at its place
  bool started_ = false;       // Start while matching: the result exists, if only empty
  std::uint64_t matched_ = 0;  // bytes of the result so far, while matching
  std::string scratch_;        // the input's bytes to compare with
};

}  // namespace quendry
