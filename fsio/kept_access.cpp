#include "fsio/kept_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "base/file_error.h"
#include "fsio/unique_fd.h"

namespace quendry {
namespace {

constexpr mode_t kPermissionBits = 0777;
constexpr const char* kAclName = "system.posix_acl_access";
// Grants privileges to whoever runs the file, as a setuid bit does: never given to new
// content.
constexpr const char* kCapabilitiesName = "security.capability";

void AddLoss(std::string& losses, const char* what, int error_number) {
  if (!losses.empty()) losses += "; ";
  losses += std::string(what) + " not kept: " + std::strerror(error_number);
}

// Fills the buffer with what `fetch` gives (a list of names or a value), asking for the
// size first and again when it grew meanwhile. Returns false with errno set on failure.
template <typename Fetch>
bool FetchWhole(std::vector<char>& buffer, Fetch fetch) {
  for (;;) {
    const ssize_t size = fetch(nullptr, 0);
    if (size < 0) return false;
    buffer.resize(static_cast<std::size_t>(size));
    if (size == 0) return true;
    const ssize_t got = fetch(buffer.data(), buffer.size());
    if (got >= 0) {
      buffer.resize(static_cast<std::size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;
  }
}

[[noreturn]] void ThrowWriteError(int error_number) {
  throw FileError::FromErrno(FileError::Stage::kWrite, error_number);
}

[[noreturn]] void ThrowAclNotKept(int error_number) {
  throw FileError(FileError::Stage::kWrite,
                  std::string("access control list not kept: ") + std::strerror(error_number),
                  error_number);
}

// The replaced file opened again from its folder, for its attributes: a descriptor open
// only as a path gives none. Opening it for writing alters nothing either, and serves a
// file its owner may not read.
UniqueFd OpenForAttributes(const OutputTarget& replaced) {
  constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  const char* name = replaced.name.c_str();
  UniqueFd file(openat(replaced.folder.get(), name, O_RDONLY | kFlags));
  if (!file.valid() && errno == EACCES) {
    file = UniqueFd(openat(replaced.folder.get(), name, O_WRONLY | kFlags));
  }
  if (!file.valid()) ThrowWriteError(errno);
  struct stat status {};
  if (fstat(file.get(), &status) != 0) ThrowWriteError(errno);
  if (status.st_dev != replaced.status.st_dev || status.st_ino != replaced.status.st_ino) {
    throw FileError(FileError::Stage::kWrite, "The file to replace changed while it was written");
  }
  return file;
}

// Returns the errno value of the first attribute other than the ACL that could not be
// copied, or 0. An ACL that cannot be copied throws.
int CopyExtendedAttributes(const OutputTarget& replaced, int to_fd) {
  const UniqueFd from = OpenForAttributes(replaced);
  std::vector<char> names;
  if (!FetchWhole(names, [&](char* list, std::size_t size) {
        return flistxattr(from.get(), list, size);
      })) {
    if (errno == ENOTSUP) return 0;
    ThrowWriteError(errno);
  }
  int first_failure = 0;
  bool has_acl = false;
  std::vector<char> value;
  for (const char* name = names.data(); name < names.data() + names.size();
       name += std::strlen(name) + 1) {
    has_acl = has_acl || std::strcmp(name, kAclName) == 0;
    if (std::strcmp(name, kCapabilitiesName) == 0) continue;
    const bool fetched = FetchWhole(value, [&](char* bytes, std::size_t size) {
      return fgetxattr(from.get(), name, bytes, size);
    });
    if (!fetched && errno == ENODATA) continue;  // removed meanwhile
    const int error_number =
        !fetched || fsetxattr(to_fd, name, value.data(), value.size(), 0) != 0 ? errno : 0;
    // Without its ACL the replacement would grant what the ACL withheld.
    if (error_number != 0 && std::strcmp(name, kAclName) == 0) ThrowAclNotKept(error_number);
    if (first_failure == 0) first_failure = error_number;
  }
  // The replacement may have an ACL of its own, from the folder's default one.
  if (!has_acl && fremovexattr(to_fd, kAclName) != 0 && errno != ENODATA && errno != ENOTSUP) {
    ThrowAclNotKept(errno);
  }
  return first_failure;
}

}  // namespace

std::string KeepAccess(const OutputTarget& replaced, int replacement_fd, mode_t source_mode) {
  const struct stat& was = replaced.status;
  struct stat now;
  if (fstat(replacement_fd, &now) != 0) ThrowWriteError(errno);
  std::string losses;
  // Any user may give a file a group of its own; only a privileged one another owner.
  if (now.st_gid != was.st_gid && fchown(replacement_fd, static_cast<uid_t>(-1), was.st_gid) != 0) {
    AddLoss(losses, "group", errno);
  }
  if (now.st_uid != was.st_uid && fchown(replacement_fd, was.st_uid, static_cast<gid_t>(-1)) != 0) {
    AddLoss(losses, "owner", errno);
  }
  // The mode goes first: setting it afterwards would change the ACL's mask, which is only
  // wanted when the source lacks a bit the target has.
  const mode_t kept = was.st_mode & kPermissionBits;
  const mode_t narrowed = kept & source_mode;
  if (fchmod(replacement_fd, kept) != 0) ThrowWriteError(errno);
  if (const int error_number = CopyExtendedAttributes(replaced, replacement_fd)) {
    AddLoss(losses, "extended attributes", error_number);
  }
  if (narrowed != kept && fchmod(replacement_fd, narrowed) != 0) ThrowWriteError(errno);
  return losses;
}

}  // namespace quendry
