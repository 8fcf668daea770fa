/*
 * Finds and opens the folder for run journals, refusing any link, and any folder that is not the
 * user's own or is open to group or others. OpenRunsFolder makes the plain folders above it, then
 * makes and checks its last two through MakePrivateFolder and OpenPrivateFolder; FolderNames and
 * EmptyFolder then work on a folder by descriptor.
 */
#include "fsio/runs_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "base/file_error.h"

namespace quendry {
namespace {

// The user's home: $HOME, unless it belongs to someone else (root run through sudo, whose
// journal would otherwise take that user's place), else the one the system knows.
std::string HomeFolder() {
  // $HOME is taken only when it is absolute, exists and is owned by the effective user; the
  // password entry comes next, and "/" last.
  struct stat status {};
  if (const char* home = std::getenv("HOME");
      home != nullptr && home[0] == '/' && stat(home, &status) == 0 && status.st_uid == geteuid()) {
    return home;
  }
  if (const passwd* entry = getpwuid(geteuid()); entry != nullptr && entry->pw_dir != nullptr) {
    return entry->pw_dir;
  }
  return "/";
}

// Makes each missing folder of an absolute path, private, as the state folders are.
void MakeFolders(const std::string& path) {
  // The search starts at 1 so the root itself is skipped: for "/a/b" it makes "/a", then "/a/b"
  // once find gives npos and substr takes the whole path.
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (mkdir(part.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST) {
      throw FileError(FileError::Stage::kWrite, part + ": " + std::strerror(errno), errno);
    }
    if (slash == std::string::npos) return;
  }
}

}  // namespace

std::string RunsFolderPath() {
  const char* state = std::getenv("XDG_STATE_HOME");
  const std::string base =
      state != nullptr && state[0] == '/' ? std::string(state) : HomeFolder() + "/.local/state";
  return base + (base.ends_with('/') ? "" : "/") + "quendry/runs";
}

UniqueFd OpenPrivateFolder(int parent, const std::string& name) {
  UniqueFd folder(openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder.valid()) return folder;
  struct stat status {};
  if (fstat(folder.get(), &status) != 0) return UniqueFd();
  // Any group or other bit fails: 0750 is refused with EPERM, while 0700 passes.
  if (status.st_uid != geteuid() || (status.st_mode & 077) != 0) {
    errno = EPERM;
    return UniqueFd();
  }
  return folder;
}

UniqueFd MakePrivateFolder(int parent, const std::string& name) {
  mkdirat(parent, name.c_str(), kPrivateFolderMode);
  return OpenPrivateFolder(parent, name);
}

std::vector<std::string> FolderNames(int folder) {
  std::vector<std::string> names;
  // fdopendir takes over the descriptor it is given and closedir closes it, so a duplicate keeps
  // the caller's descriptor open.
  const int copy = dup(folder);
  if (copy < 0) return names;
  DIR* listing = fdopendir(copy);
  if (listing == nullptr) {
    close(copy);
    return names;
  }
  while (const dirent* entry = readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  closedir(listing);
  return names;
}

void EmptyFolder(int folder) {
  // Flag 0 removes no folder, and each failure is passed over.
  for (const std::string& name : FolderNames(folder)) unlinkat(folder, name.c_str(), 0);
}

UniqueFd OpenRunsFolder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // The base is everything before the last two names: for "/h/.local/state/quendry/runs" it is
  // "/h/.local/state". MakeFolders makes that base; "quendry" and the last name are then made and
  // checked, each from the descriptor of the one before.
  std::string reached = path.substr(0, path.rfind('/', slash - 1));
  MakeFolders(reached);
  UniqueFd folder(open(reached.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  for (const std::string& name : {std::string("quendry"), path.substr(slash + 1)}) {
    if (!folder.valid()) break;
    reached += '/' + name;
    folder = MakePrivateFolder(folder.get(), name);
  }
  if (!folder.valid()) {
    const char* reason =
        errno == EPERM ? "not a private folder of this user" : std::strerror(errno);
    throw FileError(FileError::Stage::kWrite, reached + ": " + reason, errno);
  }
  return folder;
}

}  // namespace quendry
