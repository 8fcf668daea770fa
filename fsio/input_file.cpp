#include "fsio/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/file_error.h"

namespace quendry {
namespace {

[[noreturn]] void ThrowReadError(int error_number) {
  throw FileError::FromErrno(FileError::Stage::kRead, error_number);
}

// Without O_NONBLOCK, opening a fifo would wait for a writer.
int OpenForReading(const FilePlace& place) {
  try {
    return OpenAt(place, O_RDONLY | O_NONBLOCK, FileError::Stage::kRead).Release();
  } catch (const FileError& error) {
    // The system's word for a socket is "No such device or address".
    struct stat status {};
    if (error.error_number() == ENXIO &&
        fstatat(place.folder.get(), place.name.c_str(), &status, 0) == 0 &&
        S_ISSOCK(status.st_mode)) {
      throw FileError(FileError::Stage::kRead, "Is a socket, not a regular file", ENXIO);
    }
    throw;
  }
}

}  // namespace

InputFile::InputFile(const std::string& path)
    : InputFile(OpenForReading(PlaceOf(path, FileError::Stage::kRead)), true) {}

InputFile::InputFile(const FilePlace& place) : InputFile(OpenForReading(place), true) {}

InputFile::InputFile(int fd) : InputFile(fd, false) {}

InputFile::InputFile(int fd, bool at_start) : fd_(fd) {
  struct stat status;
  const int error_number = fstat(fd_, &status) != 0 ? errno : 0;
  if (error_number != 0 || !S_ISREG(status.st_mode)) {
    close(fd_);
    if (error_number != 0) ThrowReadError(error_number);
    if (S_ISDIR(status.st_mode)) ThrowReadError(EISDIR);
    // A device or fifo may never end, nor ever hold a line end.
    throw FileError(FileError::Stage::kRead, "Not a regular file");
  }
  size_ = status.st_size;
  permissions_ = status.st_mode & 0777;
  device_ = status.st_dev;
  inode_ = status.st_ino;
  if (!at_start && lseek(fd_, 0, SEEK_SET) < 0) {
    const int seek_error = errno;
    close(fd_);
    ThrowReadError(seek_error);
  }
}

InputFile::~InputFile() { close(fd_); }

std::size_t InputFile::Read(char* buffer, std::size_t size) {
  std::size_t filled = 0;
  while (filled < size) {
    const ssize_t got = read(fd_, buffer + filled, size - filled);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowReadError(errno);
    }
    filled += static_cast<std::size_t>(got);
    position_ += got;
    // A read that stops short exactly where the file ended when opened has met the end;
    // asking again would only return 0. Anywhere else the file changed size: read on.
    if (filled < size && position_ == size_) break;
  }
  return filled;
}

std::size_t InputFile::ReadAt(std::uint64_t offset, char* buffer, std::size_t size) const {
  std::size_t filled = 0;
  while (filled < size) {
    const ssize_t got =
        pread(fd_, buffer + filled, size - filled, static_cast<off_t>(offset + filled));
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowReadError(errno);
    }
    filled += static_cast<std::size_t>(got);
  }
  return filled;
}

bool InputFile::IsAt(const std::string& path) const {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && status.st_dev == device_ && status.st_ino == inode_;
}

bool InputFile::IsAt(const FilePlace& place) const {
  struct stat status;
  return fstatat(place.folder.get(), place.name.c_str(), &status, 0) == 0 &&
         status.st_dev == device_ && status.st_ino == inode_;
}

void InputFile::Rewind() {
  if (lseek(fd_, 0, SEEK_SET) < 0) ThrowReadError(errno);
  position_ = 0;
}

}  // namespace quendry
