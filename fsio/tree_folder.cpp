#include "fsio/tree_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "base/file_error.h"
#include "fsio/long_path.h"

namespace quendry {
namespace {

[[noreturn]] void ThrowWriteError(int error_number) {
  throw FileError::FromErrno(FileError::Stage::kWrite, error_number);
}

// The mode a folder made for a source folder gets, before the umask.
mode_t ModeFor(const std::string& source_folder) {
  const UniqueFd source = OpenLongPath(source_folder, O_PATH | O_CLOEXEC);
  struct stat status {};
  const mode_t bits =
      source.valid() && fstat(source.get(), &status) == 0 ? status.st_mode & 0777 : 0777;
  return bits | S_IRWXU;
}

// The folder `name` in `parent`, or an invalid descriptor with errno set. A symbolic
// link is refused: whoever planted it, results of a tree stay in the output folder.
UniqueFd OpenPart(int parent, const std::string& name) {
  UniqueFd part(openat(parent, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (part.valid() || (errno != ENOTDIR && errno != ELOOP)) return part;
  struct stat status {};
  if (fstatat(parent, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode)) {
    throw FileError(FileError::Stage::kWrite,
                    "Refusing to follow a symbolic link on the way to a result");
  }
  errno = ENOTDIR;
  return part;
}

}  // namespace

UniqueFd OpenTreeFolder(int root, std::string_view path, std::size_t tree_start,
                        std::vector<std::string>& made) {
  UniqueFd folder(openat(root, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid()) ThrowWriteError(errno);
  for (std::size_t start = tree_start, slash = path.find('/', start);
       slash != std::string_view::npos; start = slash + 1, slash = path.find('/', start)) {
    const std::string name(path.substr(start, slash - start));
    // The walk gives plain names; anything else must not lead out of the output folder.
    if (name.empty() || name == "." || name == "..") ThrowWriteError(EINVAL);
    UniqueFd part = OpenPart(folder.get(), name);
    if (!part.valid() && errno == ENOENT) {
      const std::string source(path.substr(0, slash));
      // Another worker may have made it meanwhile.
      if (mkdirat(folder.get(), name.c_str(), ModeFor(source)) == 0) {
        made.emplace_back(path.substr(tree_start, slash - tree_start));
      } else if (errno != EEXIST) {
        ThrowWriteError(errno);
      }
      part = OpenPart(folder.get(), name);
    }
    if (!part.valid()) ThrowWriteError(errno);
    folder = std::move(part);
  }
  return folder;
}

void RemoveTreeFolderIfEmpty(int root, std::string_view folder) {
  UniqueFd parent(openat(root, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  std::size_t start = 0;
  for (std::size_t slash = folder.find('/'); slash != std::string_view::npos && parent.valid();
       start = slash + 1, slash = folder.find('/', start)) {
    const std::string name(folder.substr(start, slash - start));
    parent =
        UniqueFd(openat(parent.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  }
  // Fails, as it should, for a folder that holds anything and for a link.
  if (parent.valid())
    unlinkat(parent.get(), std::string(folder.substr(start)).c_str(), AT_REMOVEDIR);
}

}  // namespace quendry
