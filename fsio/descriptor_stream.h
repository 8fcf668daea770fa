#pragma once

#include <cstddef>
#include <functional>
#include <stop_token>

#include "fsio/byte_source.h"
#include "fsio/unique_fd.h"

namespace quendry {

// A descriptor read as its bytes arrive (a pipe, a terminal): a Read hands over what has
// arrived once more would have to be waited for. A wait ends when a stop is requested,
// with Cancelled. Failures throw FileError (read stage).
class DescriptorStream final : public ByteSource {
 public:
  // The descriptor stays the caller's.
  DescriptorStream(int fd, std::stop_token stop);

  std::size_t Read(char* buffer, std::size_t size) override;
  bool stalled() const override { return stalled_; }

 private:
  // Whether a read would return at once; with `wait`, waits until it would. Throws
  // Cancelled once a stop is requested.
  bool Ready(bool wait) const;

  struct WakePipe {
    UniqueFd read;  // readable once a stop is requested
    UniqueFd write;
  };
  static WakePipe MakeWakePipe();

  int fd_;
  bool stalled_ = false;
  WakePipe wake_;
  std::stop_callback<std::function<void()>> on_stop_;  // last: may run at once
};

}  // namespace quendry
