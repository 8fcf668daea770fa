#include "fsio/atomic_file_writer.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "base/file_error.h"
#include "fsio/commit_watch.h"
#include "fsio/kept_access.h"
#include "fsio/link_descriptor.h"
#include "fsio/temporary_name.h"

namespace quendry {
namespace {

constexpr int kMaxNameAttempts = 100;
constexpr std::size_t kCopyPiece = std::size_t{1} << 30;
constexpr mode_t kPermissionBits = 0777;
// Nobody else may read a result before it is complete and has its final access.
constexpr mode_t kPrivateMode = 0600;

[[noreturn]] void ThrowWriteError(int error_number) {
  throw FileError::FromErrno(FileError::Stage::kWrite, error_number);
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(std::string target_path, mode_t new_file_mode,
                                   mode_t source_mode)
    : target_path_(std::move(target_path)),
      new_file_mode_(new_file_mode & kPermissionBits),
      source_mode_(source_mode & kPermissionBits) {}

AtomicFileWriter::AtomicFileWriter(FilePlace target, std::string target_path, mode_t new_file_mode,
                                   mode_t source_mode)
    : AtomicFileWriter(std::move(target_path), new_file_mode, source_mode) {
  place_ = std::move(target);
}

AtomicFileWriter::~AtomicFileWriter() { Abandon(); }

void AtomicFileWriter::Start() {
  if (fd_ >= 0) return;
  warning_.clear();
  // The folder is looked up once: whatever its path becomes, every attempt lands there.
  if (!place_.folder.valid()) place_ = OutputPlaceOf(target_path_);
  target_ = TargetAt(place_);
  // An unnamed file needs no clean-up: a crash or a kill leaves nothing behind. Nobody
  // sees it before it is named, so what the target is matters only then.
  int created = CreateUnnamedTemporary();
  if (created == EOPNOTSUPP) {
    LookUpTarget(target_);
    created = CreateNamedTemporary();
  }
  if (created != 0) ThrowWriteError(created);
}

int AtomicFileWriter::CreateUnnamedTemporary() {
  if (!CanNameUnnamedFiles()) return EOPNOTSUPP;
  fd_ = openat(target_.folder.get(), ".", O_RDWR | O_TMPFILE | O_CLOEXEC, kPrivateMode);
  if (fd_ >= 0) return 0;
  // What the system says of a folder removed since it was opened.
  struct stat folder {};
  if (errno == EPERM && fstat(target_.folder.get(), &folder) == 0 && folder.st_nlink == 0) {
    return ENOENT;
  }
  return errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL ? EOPNOTSUPP : errno;
}

int AtomicFileWriter::CreateNamedTemporary() {
  for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
    std::string candidate = TemporaryName();
    fd_ = openat(target_.folder.get(), candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC,
                 kPrivateMode);
    if (fd_ >= 0) {
      temp_name_ = std::move(candidate);
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

void AtomicFileWriter::Write(const char* data, std::size_t size) {
  Start();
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

int AtomicFileWriter::NameTemporary() {
  for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
    std::string candidate = TemporaryName();
    const int named = LinkDescriptor(fd_, target_.folder.get(), candidate);
    if (named == 0) {
      temp_name_ = std::move(candidate);
      return 0;
    }
    if (named != EEXIST) return named;
  }
  return EEXIST;
}

int AtomicFileWriter::NameOrKeepAccess(TargetGuard* guard) {
  if (!target_.exists()) {
    if (fchmod(fd_, new_file_mode_) != 0) return errno;
    if (temp_name_.empty()) {
      const int linked = LinkDescriptor(fd_, target_.folder.get(), target_.name);
      named_as_target_ = linked == 0;
      if (linked != EEXIST) return linked;
      // A file holds the name: it is looked at, and replaced as any existing target is.
      LookUpTarget(target_);
    }
    // A named temporary file replaces a target that appeared meanwhile all the same.
  }
  if (target_.exists()) {
    // The backup's name first: the guard keeps what it learns of the target itself.
    if (const int refused = CheckBackupName(guard); refused != 0) return refused;
    if (guard != nullptr) guard->BeforeReplacing(target_path_, target_.status);
    warning_ = KeepAccess(target_, fd_, source_mode_);
  }
  return 0;
}

int AtomicFileWriter::CheckBackupName(TargetGuard* guard) const {
  if (backup_suffix_.empty()) return 0;
  struct stat backup {};
  const std::string name = target_.name + backup_suffix_;
  if (fstatat(target_.folder.get(), name.c_str(), &backup, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT ? 0 : errno;
  }
  if (S_ISDIR(backup.st_mode)) return EISDIR;
  // An older backup goes; another input of the run does not.
  if (guard != nullptr && S_ISREG(backup.st_mode)) {
    guard->BeforeReplacing(target_path_ + backup_suffix_, backup);
  }
  return 0;
}

int AtomicFileWriter::KeepBackup() {
  const int folder = target_.folder.get();
  for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
    const std::string candidate = TemporaryName();
    const int linked = LinkDescriptor(target_.file.get(), folder, candidate);
    if (linked == EEXIST) continue;
    if (linked != 0) return linked;
    const std::string name = target_.name + backup_suffix_;
    if (renameat(folder, candidate.c_str(), folder, name.c_str()) == 0) return 0;
    const int error_number = errno;
    unlinkat(folder, candidate.c_str(), 0);
    return error_number;
  }
  return EEXIST;
}

int AtomicFileWriter::CopyToTargetFolder() {
  // Temporary files are opened for reading too, so the bytes can be read back from here.
  const UniqueFd written(fd_);
  fd_ = -1;
  int created = CreateUnnamedTemporary();
  if (created == EOPNOTSUPP) created = CreateNamedTemporary();
  if (created != 0) return created;
  for (off_t offset = 0;;) {
    const ssize_t sent = sendfile(fd_, written.get(), &offset, kCopyPiece);
    if (sent == 0) break;
    if (sent < 0 && errno != EINTR) return errno;
  }
  warning_ = KeepAccess(target_, fd_, source_mode_);
  if (fdatasync(fd_) != 0) return errno;
  if (CommitWatch* watch = CommitWatcher()) watch->Synced(fd_);
  return temp_name_.empty() ? NameTemporary() : 0;
}

void AtomicFileWriter::Commit(TargetGuard* guard) {
  Prepare(guard);
  Place(false);
}

void AtomicFileWriter::Prepare(TargetGuard* guard) {
  if (fd_ < 0) return;
  int error_number = 0;
  try {
    error_number = NameOrKeepAccess(guard);
  } catch (...) {
    Abandon();
    throw;
  }
  if (error_number != 0) Finish(error_number);
}

void AtomicFileWriter::Place(bool synced) {
  if (fd_ < 0) return;
  int error_number = 0;
  if (!named_as_target_) {
    // What replaces a file is on disk before its name is, so that a crash leaves either
    // the old file or the new one whole. A name exists only from here to the rename.
    CommitWatch* const watch = CommitWatcher();
    if (!synced) {
      if (fdatasync(fd_) != 0) {
        error_number = errno;
      } else if (watch != nullptr) {
        watch->Synced(fd_);
      }
    }
    if (error_number == 0 && temp_name_.empty()) {
      const int named = NameTemporary();
      // A link of the user's own led to another file system, where this file has no name.
      error_number = named == EXDEV ? CopyToTargetFolder() : named;
    }
    if (error_number == 0 && watch != nullptr) watch->Replacing(fd_);
  }
  Finish(error_number);
}

std::string AtomicFileWriter::ReplacedPath() const {
  const std::string& link = target_.link_text;
  if (link.empty() || link.starts_with('/')) return link.empty() ? target_path_ : link;
  const std::size_t slash = target_path_.rfind('/');
  return (slash == std::string::npos ? std::string() : target_path_.substr(0, slash + 1)) + link;
}

void AtomicFileWriter::Finish(int error_number) {
  const bool replacing = error_number == 0 && !named_as_target_ && target_.exists();
  struct stat result {};
  if (replacing && journal_ != nullptr && fstat(fd_, &result) != 0) error_number = errno;
  if (close(fd_) != 0 && error_number == 0) error_number = errno;
  fd_ = -1;
  const int folder = target_.folder.get();
  bool kept_for_undo = true;
  // The old file is in the journal before the new file takes its name.
  if (replacing && error_number == 0 && journal_ != nullptr) {
    error_number = journal_->Keep(target_, result, ReplacedPath());
    kept_for_undo = error_number == 0;
  }
  // The old file's backup is in place before the new file takes its name.
  if (error_number == 0 && replacing && !backup_suffix_.empty()) error_number = KeepBackup();
  if (error_number == 0 && !named_as_target_ &&
      renameat(folder, temp_name_.c_str(), folder, target_.name.c_str()) != 0) {
    error_number = errno;
  }
  if (error_number != 0) {
    // A new target that failed is taken away again; there was nothing before it.
    if (named_as_target_) unlinkat(folder, target_.name.c_str(), 0);
    if (!temp_name_.empty()) unlinkat(folder, temp_name_.c_str(), 0);
  }
  temp_name_.clear();
  named_as_target_ = false;
  target_ = OutputTarget();
  if (!kept_for_undo) {
    throw FileError(FileError::Stage::kWrite,
                    std::string("not replaced: the old file could not be kept for undo: ") +
                        std::strerror(error_number),
                    error_number);
  }
  if (error_number != 0) ThrowWriteError(error_number);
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
  if (!temp_name_.empty()) unlinkat(target_.folder.get(), temp_name_.c_str(), 0);
  temp_name_.clear();
  named_as_target_ = false;
  target_ = OutputTarget();
}

}  // namespace quendry
