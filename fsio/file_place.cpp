#include "fsio/file_place.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/magic.h>
#include <linux/openat2.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <utility>

namespace quendry {
namespace {

// As many links as the system follows on one path.
constexpr int kMaxLinks = 40;
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
constexpr const char* kRefusal =
    "Refusing to follow a symbolic link of another user to what that user does not own";

[[noreturn]] void Fail(FileError::Stage stage, int error_number) {
  throw FileError::FromErrno(stage, error_number);
}

struct stat StatusOf(int fd, FileError::Stage stage) {
  struct stat status {};
  if (fstat(fd, &status) != 0) Fail(stage, errno);
  return status;
}

// The folder part of a path (with its last slash, so "/x" keeps "/") and its last name.
std::pair<std::string_view, std::string_view> Split(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {"", path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

std::string NameOrDot(std::string_view name) { return name.empty() ? "." : std::string(name); }

bool InProcessFolder(int folder) {
  struct statfs system {};
  return fstatfs(folder, &system) == 0 && system.f_type == PROC_SUPER_MAGIC;
}

// Walks a path one name at a time, looking at every link on the way before following it.
class TrustedWalk {
 public:
  explicit TrustedWalk(FileError::Stage stage) : stage_(stage) {}

  // The folder `path` names, from the folder `start`.
  UniqueFd Folder(int start, std::string_view path) {
    UniqueFd current(openat(start, path.starts_with('/') ? "/" : ".", kFolderFlags));
    if (!current.valid()) Fail(stage_, errno);
    for (std::size_t begin = 0; begin < path.size();) {
      std::size_t end = path.find('/', begin);
      if (end == std::string_view::npos) end = path.size();
      const std::string name(path.substr(begin, end - begin));
      begin = end + 1;
      if (name.empty() || name == ".") continue;
      UniqueFd next(openat(current.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
      if (!next.valid()) Fail(stage_, errno);
      const struct stat status = StatusOf(next.get(), stage_);
      if (S_ISLNK(status.st_mode)) {
        next = Follow(current.get(), next.get(), status,
                      [&](int folder, std::string_view text) { return Folder(folder, text); });
      } else if (!S_ISDIR(status.st_mode)) {
        Fail(stage_, ENOTDIR);
      }
      current = std::move(next);
    }
    return current;
  }

  // The file `name` in `folder`, opened with `flags`.
  UniqueFd File(int folder, const std::string& name, int flags) {
    UniqueFd file(openat(folder, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC));
    if (file.valid()) return file;
    if (errno != ELOOP) Fail(stage_, errno);
    const UniqueFd link(openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!link.valid()) Fail(stage_, errno);
    const struct stat status = StatusOf(link.get(), stage_);
    if (!S_ISLNK(status.st_mode)) Fail(stage_, ELOOP);  // swapped meanwhile
    if (InProcessFolder(folder)) {
      // The system's own links to open files (/dev/stdin): no text leads to what they
      // name, and nobody else can change them.
      UniqueFd opened(openat(folder, name.c_str(), flags | O_CLOEXEC));
      if (!opened.valid()) Fail(stage_, errno);
      return opened;
    }
    return Follow(folder, link.get(), status, [&](int from, std::string_view text) {
      const auto [folder_part, last] = Split(text);
      const UniqueFd holder = Folder(from, folder_part);
      return File(holder.get(), NameOrDot(last), flags);
    });
  }

 private:
  // What the link `link` in `folder` leads to, opened by `open_target` from the link's own
  // text, so that nothing put in the link's place meanwhile counts.
  template <typename OpenTarget>
  UniqueFd Follow(int folder, int link, const struct stat& link_status, OpenTarget open_target) {
    if (--links_left_ < 0) Fail(stage_, ELOOP);
    UniqueFd target = open_target(folder, LinkText(link, stage_));
    if (!MayFollowLink(link_status, StatusOf(target.get(), stage_))) {
      throw FileError(stage_, kRefusal);
    }
    return target;
  }

  FileError::Stage stage_;
  int links_left_ = kMaxLinks;
};

}  // namespace

bool MayFollowLink(const struct stat& link, const struct stat& target) {
  return link.st_uid == geteuid() || link.st_uid == 0 || link.st_uid == target.st_uid;
}

FilePlace PlaceOf(const std::string& path, FileError::Stage stage) {
  const auto [folder_part, last] = Split(path);
  FilePlace place{UniqueFd(), NameOrDot(last)};
  if (folder_part.empty()) {
    place.folder = UniqueFd(open(".", kFolderFlags));
    if (!place.folder.valid()) Fail(stage, errno);
    return place;
  }
  // Most paths hold no link and fit the system's limit: one call opens their folder.
  open_how how{};
  how.flags = kFolderFlags;
  how.resolve = RESOLVE_NO_SYMLINKS;
  const std::string folder(folder_part);
  place.folder =
      UniqueFd(static_cast<int>(syscall(SYS_openat2, AT_FDCWD, folder.c_str(), &how, sizeof how)));
  if (place.folder.valid()) return place;
  if (errno != ELOOP && errno != ENAMETOOLONG && errno != ENOSYS) Fail(stage, errno);
  place.folder = TrustedWalk(stage).Folder(AT_FDCWD, folder_part);
  return place;
}

UniqueFd OpenAt(const FilePlace& place, int flags, FileError::Stage stage) {
  return TrustedWalk(stage).File(place.folder.get(), place.name, flags);
}

UniqueFd SameFolder(int folder, FileError::Stage stage) {
  UniqueFd copy(fcntl(folder, F_DUPFD_CLOEXEC, 0));
  if (!copy.valid()) Fail(stage, errno);
  return copy;
}

std::string LinkText(int link, FileError::Stage stage) {
  char text[PATH_MAX];
  const ssize_t size = readlinkat(link, "", text, sizeof text);
  if (size < 0) Fail(stage, errno);
  if (static_cast<std::size_t>(size) == sizeof text) Fail(stage, ENAMETOOLONG);
  return std::string(text, static_cast<std::size_t>(size));
}

}  // namespace quendry
