/*
 * Keeps bytes in an unnamed file that Start opens lazily in $TMPDIR or /tmp. Bytes are written at
 * the descriptor's position and read back with pread, which leaves that position alone. Write,
 * Fill and CutBackTo extend or shorten the file; CopyTo and ReadAt read it without moving where
 * the next write goes.
 */
#include "fsio/temporary_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "base/file_error.h"
#include "text/message_name.h"

namespace quendry {
namespace {

constexpr std::size_t kCopyBytes = std::size_t{512} << 10;

[[noreturn]] void ThrowWriteError(int error_number) {
  throw FileError::FromErrno(FileError::Stage::kWrite, error_number);
}

// Where temporary files go, and how a failure names that folder (never as if the file
// being processed were missing).
struct TemporaryFolder {
  std::string path;
  std::string name;
};

TemporaryFolder FindTemporaryFolder() {
  const char* folder = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  if (folder == nullptr || *folder == '\0') return {"/tmp", "/tmp"};
  return {folder, MessageName(folder) + " (TMPDIR)"};
}

int OpenUnnamed(const std::string& folder) {
  const int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  // Only the errors a file system without O_TMPFILE gives lead to the named fallback; any other
  // failure is returned as it is.
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
  // A file system without unnamed files: a private name, dropped at once.
  std::string pattern = folder + "/quendry-XXXXXX";
  const int named = mkostemp(pattern.data(), O_CLOEXEC);
  // With the name gone at once, the file vanishes when its descriptor closes, as an unnamed one
  // would.
  if (named >= 0) unlink(pattern.c_str());
  return named;
}

}  // namespace

void TemporaryFile::Start() {
  if (fd_.valid()) return;
  const TemporaryFolder folder = FindTemporaryFolder();
  const int fd = OpenUnnamed(folder.path);
  if (fd < 0) {
    const int error_number = errno;
    // Too few descriptors is the run's shortage, not the folder's.
    if (error_number == EMFILE || error_number == ENFILE) ThrowWriteError(error_number);
    throw FileError(
        FileError::Stage::kWrite,
        "cannot make a temporary file in " + folder.name + ": " + std::strerror(error_number),
        error_number);
  }
  fd_ = UniqueFd(fd);
}

void TemporaryFile::Write(const char* data, std::size_t size) {
  Start();
  while (size > 0) {
    const ssize_t written = write(fd_.get(), data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      ThrowWriteError(errno);
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

void TemporaryFile::Abandon() { fd_.Reset(); }

void TemporaryFile::CutBackTo(std::uint64_t size) {
  if (!fd_.valid()) return;
  const auto length = static_cast<off_t>(size);
  // The position is moved too, since Write goes at the current position; on failure the file is
  // dropped, so a later Write starts a new one.
  if (ftruncate(fd_.get(), length) != 0 || lseek(fd_.get(), length, SEEK_SET) != length) {
    const int error_number = errno;
    Abandon();
    ThrowWriteError(error_number);
  }
}

void TemporaryFile::Fill(ByteSource& source) {
  Start();
  const auto block = std::make_unique_for_overwrite<char[]>(kCopyBytes);
  for (;;) {
    const std::size_t got = source.Read(block.get(), kCopyBytes);
    Write(block.get(), got);
    // A short read ends the copy unless the source says it stalled, in which case reading goes on.
    if (got < kCopyBytes && !source.stalled()) return;
  }
}

void TemporaryFile::CopyTo(std::ostream& out) const {
  CopyTo([&out](std::string_view block) {
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
  });
}

void TemporaryFile::CopyTo(const std::function<void(std::string_view)>& sink) const {
  if (!fd_.valid()) return;
  const auto block = std::make_unique_for_overwrite<char[]>(kCopyBytes);
  for (off_t at = 0;;) {
    // Reads by offset from 0, so a copy leaves the write position, and with it the next Write,
    // where it was.
    const ssize_t got = pread(fd_.get(), block.get(), kCopyBytes, at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw FileError::FromErrno(FileError::Stage::kRead, errno);
    if (got == 0) return;
    sink({block.get(), static_cast<std::size_t>(got)});
    at += got;
  }
}

std::size_t TemporaryFile::ReadAt(std::uint64_t offset, char* data, std::size_t size) const {
  std::size_t done = 0;
  while (fd_.valid() && done < size) {
    const ssize_t got =
        pread(fd_.get(), data + done, size - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw FileError::FromErrno(FileError::Stage::kRead, errno);
    // A zero read is the end of the file, so fewer than size bytes come back only there.
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

// The caller owns the duplicate; it is -1 when no file was started.
int TemporaryFile::Reopen() const { return fd_.valid() ? dup(fd_.get()) : -1; }

}  // namespace quendry
