#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "fsio/byte_source.h"
#include "fsio/temporary_file.h"

namespace quendry {

// A source read once, its bytes kept as they pass (in memory while small, in a temporary
// file beyond that), so that it can be read again from its start without reading the
// source again. A reading that stops early and starts again goes on in the source where
// the first one stopped. Failures to keep the bytes throw FileError (write stage).
class CapturedSource final : public RereadableSource {
 public:
  explicit CapturedSource(ByteSource& source) : source_(source) {}

  std::size_t Read(char* buffer, std::size_t size) override;
  void Rewind() override { position_ = 0; }

 private:
  static constexpr std::size_t kHeldBytes = std::size_t{4} << 20;

  // Reads from what was kept, up to its end; position_ is below kept_.
  std::size_t ReadKept(char* buffer, std::size_t size);
  void Keep(const char* data, std::size_t size);

  ByteSource& source_;
  std::string held_;
  TemporaryFile spilled_;  // holds everything kept once held_ would grow too large
  bool spilling_ = false;
  std::uint64_t kept_ = 0;
  std::uint64_t position_ = 0;
};

}  // namespace quendry
