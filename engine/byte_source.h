#pragma once

#include <cstddef>

namespace quendry {

// Bytes read once from start to end.
class ByteSource {
 public:
  virtual ~ByteSource() = default;

  // Fills as much of the buffer as the source still holds; less than size only at the end.
  virtual std::size_t Read(char* buffer, std::size_t size) = 0;
};

}  // namespace quendry
