/*
 * Opens a file for reading with close-on-exec and a sequential-access hint, reads into a caller's
 * buffer until it is full or the file ends, and seeks back to the start on Rewind; every system
 * failure becomes a read-stage FileError carrying errno.
 */
#include "engine/input_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "engine/file_error.h"

namespace quendry {
namespace {

[[noreturn]] void ThrowReadError(int error_number) {
  throw FileError::FromErrno(FileError::Stage::kRead, error_number);
}

}  // namespace

InputFile::InputFile(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
  if (fd_ < 0) ThrowReadError(errno);
  posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
}

InputFile::~InputFile() { close(fd_); }

std::size_t InputFile::Read(char* buffer, std::size_t size) {
  std::size_t filled = 0;
  // Short reads are continued, so a result smaller than size means end of file was reached.
  while (filled < size) {
    const ssize_t got = read(fd_, buffer + filled, size - filled);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowReadError(errno);
    }
    filled += static_cast<std::size_t>(got);
  }
  return filled;
}

void InputFile::Rewind() {
  if (lseek(fd_, 0, SEEK_SET) < 0) ThrowReadError(errno);
}

}  // namespace quendry
