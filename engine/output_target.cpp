#include "engine/output_target.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "base/file_error.h"
#include "engine/descriptor_path.h"

namespace quendry {
namespace {

[[noreturn]] void ThrowWriteError(int error_number) {
  throw FileError::FromErrno(FileError::Stage::kWrite, error_number);
}

[[noreturn]] void Refuse(const char* reason) { throw FileError(FileError::Stage::kWrite, reason); }

UniqueFd OpenFolder(const std::string& path) {
  UniqueFd folder(open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid()) ThrowWriteError(errno);
  return folder;
}

// Opening as a path touches nothing: no fifo waits, no device acts.
UniqueFd OpenAsPath(const OutputTarget& target, int flags) {
  return UniqueFd(openat(target.folder.get(), target.name.c_str(), O_PATH | O_CLOEXEC | flags));
}

void ReadStatus(OutputTarget& target) {
  if (fstat(target.file.get(), &target.status) != 0) ThrowWriteError(errno);
}

void CheckReplaceable(const struct stat& status) {
  if (S_ISDIR(status.st_mode)) ThrowWriteError(EISDIR);
  if (!S_ISREG(status.st_mode)) Refuse("Not a regular file");
  // Refused even where the system would allow it (as for root).
  if ((status.st_mode & S_IWUSR) == 0) ThrowWriteError(EACCES);
}

// Opens the file a link of the user's own names, the kernel resolving the link's text from
// the link's folder. Only this link's owner is known: any further link on the way, in the
// name or in a folder, could be someone else's and is refused.
UniqueFd OpenLinkedFile(const OutputTarget& link) {
  char text[PATH_MAX];
  const ssize_t size = readlinkat(link.file.get(), "", text, sizeof text);
  if (size < 0) ThrowWriteError(errno);
  if (static_cast<std::size_t>(size) == sizeof text) ThrowWriteError(ENAMETOOLONG);
  text[size] = '\0';
  open_how how{};
  how.flags = O_PATH | O_CLOEXEC;
  how.resolve = RESOLVE_NO_SYMLINKS;
  UniqueFd file(static_cast<int>(syscall(SYS_openat2, link.folder.get(), text, &how, sizeof how)));
  if (file.valid()) return file;
  // Creating the file it names would take building a path from the link's text.
  if (errno == ENOENT) Refuse("Refusing to follow a symbolic link to a missing file");
  if (errno == ELOOP) Refuse("Refusing to follow a symbolic link that leads through another link");
  ThrowWriteError(errno);
}

// Moves the target to the folder and name of the file that a link of the user's own led
// to. Its path is what the kernel says of the descriptor the link gave, and it counts only
// while the name found there is still that same file.
void MoveToLinkedFile(OutputTarget& target) {
  char text[PATH_MAX];
  const ssize_t size = readlink(DescriptorPath(target.file.get()).c_str(), text, sizeof text);
  if (size < 0) ThrowWriteError(errno);
  if (static_cast<std::size_t>(size) == sizeof text) ThrowWriteError(ENAMETOOLONG);
  const std::string path(text, static_cast<std::size_t>(size));
  const std::size_t slash = path.rfind('/');
  constexpr const char* kMoved = "The file a symbolic link names moved while it was opened";
  // Anything but an absolute path is the kernel saying the file has no reachable name.
  if (path.front() != '/') Refuse(kMoved);
  target.folder = OpenFolder(slash == 0 ? "/" : path.substr(0, slash));
  target.name = path.substr(slash + 1);
  struct stat named;
  if (fstatat(target.folder.get(), target.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
      named.st_dev != target.status.st_dev || named.st_ino != target.status.st_ino) {
    Refuse(kMoved);
  }
}

}  // namespace

OutputTarget OpenTargetFolder(const std::string& path) {
  OutputTarget target;
  const std::size_t slash = path.rfind('/');
  target.name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (target.name.empty()) ThrowWriteError(EISDIR);
  target.folder = OpenFolder(slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : path.substr(0, slash));
  return target;
}

void LookUpTarget(OutputTarget& target) {
  target.file = OpenAsPath(target, O_NOFOLLOW);
  if (!target.file.valid()) {
    if (errno == ENOENT) return;  // a new file
    ThrowWriteError(errno);
  }
  ReadStatus(target);
  if (S_ISLNK(target.status.st_mode)) {
    // A link someone else planted could send the write anywhere this user may write.
    if (target.status.st_uid != geteuid()) {
      Refuse("Refusing to follow a symbolic link owned by another user");
    }
    target.file = OpenLinkedFile(target);
    ReadStatus(target);
    CheckReplaceable(target.status);
    MoveToLinkedFile(target);
    return;
  }
  CheckReplaceable(target.status);
}

}  // namespace quendry
