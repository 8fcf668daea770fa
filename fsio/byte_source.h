#pragma once

#include <cstddef>

namespace quendry {

// Bytes read once from start to end.
class ByteSource {
 public:
  virtual ~ByteSource() = default;

  // Fills as much of the buffer as the source still holds; less than size only at the end,
  // or, for a source whose bytes arrive over time, when the rest has not arrived yet (then
  // stalled() says so). Such a source waits for at least one byte or the end.
  virtual std::size_t Read(char* buffer, std::size_t size) = 0;

  // Whether the last Read stopped short because more bytes may still arrive: what came so
  // far is worth passing on before reading on.
  virtual bool stalled() const { return false; }
};

// Bytes that can be read again from their start.
class RereadableSource : public ByteSource {
 public:
  // Back to the first byte.
  virtual void Rewind() = 0;
};

}  // namespace quendry
