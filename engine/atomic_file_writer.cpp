#include "engine/atomic_file_writer.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <random>
#include <utility>

#include "engine/file_error.h"

namespace quendry {
namespace {

constexpr int kMaxLinkHops = 40;
constexpr int kMaxNameAttempts = 100;
constexpr mode_t kPermissionBits = 0777;

[[noreturn]] void ThrowWriteError(int error_number) {
  throw FileError::FromErrno(FileError::Stage::kWrite, error_number);
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Follows symbolic links to the file they finally name, which need not exist yet;
// `exists` and `info` describe that file.
std::string ResolveLinks(std::string path, bool& exists, struct stat& info) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    exists = lstat(path.c_str(), &info) == 0;
    if (!exists && errno != ENOENT) ThrowWriteError(errno);
    if (!exists || !S_ISLNK(info.st_mode)) return path;
    char link[PATH_MAX];
    const ssize_t size = readlink(path.c_str(), link, sizeof link);
    if (size < 0) ThrowWriteError(errno);
    if (static_cast<std::size_t>(size) == sizeof link) ThrowWriteError(ENAMETOOLONG);
    std::string target(link, static_cast<std::size_t>(size));
    path = target.front() == '/' ? std::move(target) : FolderOf(path) + "/" + target;
  }
  ThrowWriteError(ELOOP);
}

std::string RandomSuffix() {
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937_64 random{std::random_device{}()};
  std::string suffix(6, ' ');
  for (char& c : suffix) c = kChars[random() % (sizeof kChars - 1)];
  return suffix;
}

std::string TemporaryName(const std::string& folder) {
  return folder + "/.quendry-" + RandomSuffix() + ".tmp";
}

// An unnamed file is named through /proc; without it every temporary file gets a name.
bool CanNameUnnamedFiles() {
  static const bool can = access("/proc/self/fd", X_OK) == 0;
  return can;
}

std::string DescriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Names an unnamed file. Linking the descriptor itself skips the look-up through /proc
// but needs a privilege most users lack; once refused, only /proc is used.
int LinkDescriptor(int fd, const std::string& path) {
  static std::atomic<bool> direct_allowed{true};
  if (direct_allowed.load(std::memory_order_relaxed)) {
    if (linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) return 0;
    if (errno != EPERM && errno != ENOENT) return errno;
    direct_allowed.store(false, std::memory_order_relaxed);
  }
  const std::string descriptor = DescriptorPath(fd);
  return linkat(AT_FDCWD, descriptor.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0
             ? 0
             : errno;
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(std::string target_path)
    : target_path_(std::move(target_path)) {}

AtomicFileWriter::~AtomicFileWriter() { Abandon(); }

void AtomicFileWriter::Start() {
  struct stat target;
  resolved_path_ = ResolveLinks(target_path_, target_exists_, target);
  if (target_exists_) {
    if (S_ISDIR(target.st_mode)) ThrowWriteError(EISDIR);
    if (!S_ISREG(target.st_mode)) throw FileError(FileError::Stage::kWrite, "Not a regular file");
    // Refused even where the system would allow it (as for root).
    if ((target.st_mode & S_IWUSR) == 0) ThrowWriteError(EACCES);
  }
  const std::string folder = FolderOf(resolved_path_);
  // A new target is written to an unnamed file that Commit names in one step: fewer
  // folder changes than a named file and a rename, and nothing left behind by a crash.
  // A new file gets 0666 less the umask, like any file a program creates.
  if (!target_exists_ && CanNameUnnamedFiles()) {
    fd_ = open(folder.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
    if (fd_ >= 0) return;
    // File systems without unnamed files take the named way.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) ThrowWriteError(errno);
  }
  for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
    std::string candidate = TemporaryName(folder);
    fd_ = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      temp_path_ = std::move(candidate);
      break;
    }
    if (errno != EEXIST) ThrowWriteError(errno);
  }
  if (fd_ < 0) ThrowWriteError(EEXIST);
  if (target_exists_ && fchmod(fd_, target.st_mode & kPermissionBits) != 0) {
    const int error_number = errno;
    Abandon();
    ThrowWriteError(error_number);
  }
}

void AtomicFileWriter::Write(const char* data, std::size_t size) {
  if (fd_ < 0) Start();
  while (size > 0) {
    const ssize_t written = write(fd_, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      const int error_number = errno;
      Abandon();
      ThrowWriteError(error_number);
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

int AtomicFileWriter::NameUnnamed(bool& in_place) {
  const int linked = LinkDescriptor(fd_, resolved_path_);
  if (linked == 0) {
    in_place = true;
    return 0;
  }
  if (linked != EEXIST) return linked;
  // The target appeared meanwhile: replace it like any existing one.
  target_exists_ = true;
  const std::string folder = FolderOf(resolved_path_);
  for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
    std::string candidate = TemporaryName(folder);
    const int named = LinkDescriptor(fd_, candidate);
    if (named == 0) {
      temp_path_ = std::move(candidate);
      return 0;
    }
    if (named != EEXIST) return named;
  }
  return EEXIST;
}

void AtomicFileWriter::Commit() {
  if (fd_ < 0) return;
  int error_number = 0;
  bool in_place = false;  // the unnamed file now bears the target's name
  if (temp_path_.empty()) error_number = NameUnnamed(in_place);
  if (error_number == 0 && !in_place && target_exists_ && fdatasync(fd_) != 0) {
    error_number = errno;
  }
  if (close(fd_) != 0 && error_number == 0) error_number = errno;
  fd_ = -1;
  if (error_number == 0 && !in_place && rename(temp_path_.c_str(), resolved_path_.c_str()) != 0) {
    error_number = errno;
  }
  if (error_number != 0) {
    // A new target that failed is taken away again; there was nothing before it.
    if (in_place) unlink(resolved_path_.c_str());
    if (!temp_path_.empty()) unlink(temp_path_.c_str());
    temp_path_.clear();
    ThrowWriteError(error_number);
  }
  temp_path_.clear();
}

void AtomicFileWriter::CutBackTo(std::uint64_t size) {
  if (fd_ < 0) return;
  const auto length = static_cast<off_t>(size);
  if (ftruncate(fd_, length) != 0 || lseek(fd_, length, SEEK_SET) != length) {
    const int error_number = errno;
    Abandon();
    ThrowWriteError(error_number);
  }
}

void AtomicFileWriter::Abandon() {
  if (fd_ < 0) return;
  close(fd_);
  fd_ = -1;
  if (!temp_path_.empty()) unlink(temp_path_.c_str());
  temp_path_.clear();
}

}  // namespace quendry
