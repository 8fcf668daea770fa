#pragma once

#include <cstddef>
#include <istream>

#include "fsio/byte_source.h"

namespace quendry {

// A std::istream as a source: each Read waits until it is filled or the stream ends, so it
// never stalls. Failures throw FileError (read stage).
class IstreamSource final : public ByteSource {
 public:
  explicit IstreamSource(std::istream& in) : in_(in) {}

  std::size_t Read(char* buffer, std::size_t size) override;

 private:
  std::istream& in_;
};

}  // namespace quendry
