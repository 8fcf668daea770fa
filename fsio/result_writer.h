#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quendry {

// Where the bytes of one result go while it is made.
class ResultWriter {
 public:
  virtual ~ResultWriter() = default;

  // Makes the result exist even if no byte follows.
  virtual void Start() = 0;
  // Starts when needed.
  virtual void Write(const char* data, std::size_t size) = 0;
  // Writes all of bytes and leaves it empty, its storage perhaps traded for other storage
  // at least as large.
  virtual void Take(std::string& bytes) {
    Write(bytes.data(), bytes.size());
    bytes.clear();
  }
  // Whether a Write copies the bytes to pass them on later, rather than being done with
  // them when it returns.
  virtual bool CopiesWrites() const { return false; }
  // True once the result exists.
  virtual bool started() const = 0;
  // Drops everything written so far; the next Write starts afresh.
  virtual void Abandon() = 0;
  // Cuts what was written back to its first `size` bytes; later writes follow them.
  virtual void CutBackTo(std::uint64_t size) = 0;
  // Everything written so far is final: none of it will be cut back or abandoned, so a
  // writer that passes its bytes on as they come may pass them on now.
  virtual void Publish() {}
};

}  // namespace quendry
