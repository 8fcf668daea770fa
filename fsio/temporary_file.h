#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string_view>

#include "fsio/byte_source.h"
#include "fsio/result_writer.h"
#include "fsio/unique_fd.h"

namespace quendry {

// A file without a name in the temporary folder ($TMPDIR, else /tmp), gone when closed:
// holds standard input, which cannot be read twice, and results waiting for their turn
// on standard output, so memory stays bounded whatever their size. Failures throw
// FileError (write stage).
class TemporaryFile final : public ResultWriter {
 public:
  TemporaryFile() = default;

  void Start() override;
  void Write(const char* data, std::size_t size) override;
  bool started() const override { return fd_.valid(); }
  void Abandon() override;
  void CutBackTo(std::uint64_t size) override;

  // Appends everything the source holds, to its end.
  void Fill(ByteSource& source);
  // Writes the whole content to `out`.
  void CopyTo(std::ostream& out) const;
  // Passes the whole content to `sink`, block by block.
  void CopyTo(const std::function<void(std::string_view)>& sink) const;
  // Reads up to `size` bytes from `offset` on; fewer only at the end.
  std::size_t ReadAt(std::uint64_t offset, char* data, std::size_t size) const;
  // A new descriptor of the file, for reading from its start (one reader at a time).
  int Reopen() const;

 private:
  UniqueFd fd_;
};

}  // namespace quendry
