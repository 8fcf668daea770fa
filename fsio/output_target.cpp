#include "fsio/output_target.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "base/file_error.h"

namespace quendry {
namespace {

[[noreturn]] void ThrowWriteError(int error_number) {
  throw FileError::FromErrno(FileError::Stage::kWrite, error_number);
}

[[noreturn]] void Refuse(const char* reason) { throw FileError(FileError::Stage::kWrite, reason); }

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

// A sticky folder is shared: anyone may put a file in it, for the user to write into.
void RefuseStrangersFileInSharedFolder(const OutputTarget& target) {
  struct stat folder {};
  if (fstat(target.folder.get(), &folder) != 0) ThrowWriteError(errno);
  const uid_t owner = target.status.st_uid;
  if ((folder.st_mode & S_ISVTX) != 0 && owner != geteuid() && owner != folder.st_uid) {
    Refuse("Refusing to replace a file of another user in a shared folder");
  }
}

// Moves the target to the file a link of the user's own names, the link's text resolved
// from the link's folder. Only this link's owner is known: any further link on the way, in
// the name or in a folder, could be someone else's and is refused.
void MoveToLinkedFile(OutputTarget& target) {
  constexpr const char* kThroughLink =
      "Refusing to follow a symbolic link that leads through another link";
  // Creating the file it names would take building a path from the link's text.
  constexpr const char* kMissing = "Refusing to follow a symbolic link to a missing file";
  const std::string text = LinkText(target.file.get(), FileError::Stage::kWrite);
  const std::size_t slash = text.rfind('/');
  const std::string folder_part = slash == std::string::npos ? "." : text.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
  if (name.empty()) name.push_back('.');
  open_how how{};
  how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
  how.resolve = RESOLVE_NO_SYMLINKS;
  UniqueFd folder(static_cast<int>(
      syscall(SYS_openat2, target.folder.get(), folder_part.c_str(), &how, sizeof how)));
  if (!folder.valid()) {
    if (errno == ELOOP) Refuse(kThroughLink);
    if (errno == ENOENT) Refuse(kMissing);
    ThrowWriteError(errno);
  }
  UniqueFd file(openat(folder.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (!file.valid()) {
    if (errno == ENOENT) Refuse(kMissing);
    ThrowWriteError(errno);
  }
  target.folder = std::move(folder);
  target.name = std::move(name);
  target.file = std::move(file);
  target.link_text = text;
  ReadStatus(target);
  if (S_ISLNK(target.status.st_mode)) Refuse(kThroughLink);
}

}  // namespace

FilePlace OutputPlaceOf(const std::string& path) {
  if (path.empty() || path.ends_with('/')) ThrowWriteError(EISDIR);
  return PlaceOf(path, FileError::Stage::kWrite);
}

OutputTarget TargetAt(const FilePlace& place) {
  OutputTarget target;
  target.folder = SameFolder(place.folder.get(), FileError::Stage::kWrite);
  target.name = place.name;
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
    MoveToLinkedFile(target);
  }
  CheckReplaceable(target.status);
  RefuseStrangersFileInSharedFolder(target);
}

}  // namespace quendry
