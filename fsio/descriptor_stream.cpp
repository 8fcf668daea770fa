#include "fsio/descriptor_stream.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "base/cancelled.h"
#include "base/file_error.h"

namespace quendry {

DescriptorStream::WakePipe DescriptorStream::MakeWakePipe() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw std::system_error(errno, std::generic_category());
  }
  return {UniqueFd(fds[0]), UniqueFd(fds[1])};
}

DescriptorStream::DescriptorStream(int fd, std::stop_token stop)
    : fd_(fd), wake_(MakeWakePipe()), on_stop_(std::move(stop), [this] {
        const char byte = 0;
        [[maybe_unused]] const ssize_t written = write(wake_.write.get(), &byte, 1);
      }) {}

bool DescriptorStream::Ready(bool wait) const {
  pollfd fds[] = {{fd_, POLLIN, 0}, {wake_.read.get(), POLLIN, 0}};
  for (;;) {
    const int count = poll(fds, 2, wait ? -1 : 0);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) throw FileError::FromErrno(FileError::Stage::kRead, errno);
    if (fds[1].revents != 0) throw Cancelled();
    // An end or an error is ready too: the read says which.
    if (fds[0].revents != 0 || !wait) return fds[0].revents != 0;
  }
}

std::size_t DescriptorStream::Read(char* buffer, std::size_t size) {
  std::size_t filled = 0;
  stalled_ = false;
  while (filled < size) {
    // One more call per read; input files never come this way.
    if (!Ready(filled == 0)) {
      stalled_ = true;
      break;
    }
    const ssize_t got = read(fd_, buffer + filled, size - filled);
    if (got == 0) break;
    if (got < 0) {
      // A descriptor some other process made non-blocking: wait in poll instead.
      if (errno == EINTR || errno == EAGAIN) continue;
      throw FileError::FromErrno(FileError::Stage::kRead, errno);
    }
    filled += static_cast<std::size_t>(got);
  }
  return filled;
}

}  // namespace quendry
