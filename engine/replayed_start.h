#pragma once

#include <cstddef>
#include <string_view>

#include "fsio/byte_source.h"

namespace quendry {

// A source whose bytes arrive over time, read again from its start: the bytes already
// taken from it, then the rest of it.
class ReplayedStart final : public ByteSource {
 public:
  // `start` must outlive this object.
  ReplayedStart(std::string_view start, ByteSource& rest) : start_(start), rest_(rest) {}

  std::size_t Read(char* buffer, std::size_t size) override;
  bool stalled() const override { return stalled_; }

 private:
  std::string_view start_;  // what is still to be given again
  ByteSource& rest_;
  bool stalled_ = false;
};

}  // namespace quendry
