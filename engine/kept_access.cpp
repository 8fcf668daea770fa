#include "engine/kept_access.h"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "base/file_error.h"
#include "engine/descriptor_path.h"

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

// Returns the errno value of the first attribute that could not be copied, or 0. The
// replaced file is read through its descriptor's path: it is open only as a path, and
// reading its ACL that way needs no permission to read the file.
int CopyExtendedAttributes(int from_fd, int to_fd) {
  const std::string from = DescriptorPath(from_fd);
  std::vector<char> names;
  if (!FetchWhole(names, [&](char* list, std::size_t size) {
        return listxattr(from.c_str(), list, size);
      })) {
    return errno == ENOTSUP ? 0 : errno;
  }
  int first_failure = 0;
  bool has_acl = false;
  std::vector<char> value;
  for (const char* name = names.data(); name < names.data() + names.size();
       name += std::strlen(name) + 1) {
    has_acl = has_acl || std::strcmp(name, kAclName) == 0;
    if (std::strcmp(name, kCapabilitiesName) == 0) continue;
    const bool fetched = FetchWhole(value, [&](char* bytes, std::size_t size) {
      return getxattr(from.c_str(), name, bytes, size);
    });
    if (!fetched && errno == ENODATA) continue;  // removed meanwhile
    const int error_number =
        !fetched || fsetxattr(to_fd, name, value.data(), value.size(), 0) != 0 ? errno : 0;
    if (first_failure == 0) first_failure = error_number;
  }
  // The replacement may have an ACL of its own, from the folder's default one.
  if (!has_acl && fremovexattr(to_fd, kAclName) != 0 && errno != ENODATA && errno != ENOTSUP &&
      first_failure == 0) {
    first_failure = errno;
  }
  return first_failure;
}

}  // namespace

std::string KeepAccess(const OutputTarget& replaced, int replacement_fd) {
  const struct stat& was = replaced.status;
  struct stat now;
  if (fstat(replacement_fd, &now) != 0) {
    throw FileError::FromErrno(FileError::Stage::kWrite, errno);
  }
  std::string losses;
  // Any user may give a file a group of its own; only a privileged one another owner.
  if (now.st_gid != was.st_gid && fchown(replacement_fd, static_cast<uid_t>(-1), was.st_gid) != 0) {
    AddLoss(losses, "group", errno);
  }
  if (now.st_uid != was.st_uid && fchown(replacement_fd, was.st_uid, static_cast<gid_t>(-1)) != 0) {
    AddLoss(losses, "owner", errno);
  }
  // The mode goes first: setting it afterwards would change the ACL's mask.
  if (fchmod(replacement_fd, was.st_mode & kPermissionBits) != 0) {
    throw FileError::FromErrno(FileError::Stage::kWrite, errno);
  }
  if (const int error_number = CopyExtendedAttributes(replaced.file.get(), replacement_fd)) {
    AddLoss(losses, "extended attributes", error_number);
  }
  return losses;
}

}  // namespace quendry
