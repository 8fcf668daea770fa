/*
 * Puts a run's folder under kFarRunsName at the top of the file system holding a file, and later
 * opens or removes it by the path that MakeFarRunFolder returned. The top is found by walking ".."
 * through descriptors. Its text path is then cut from file_path by the same number of levels, and
 * it is trusted only when that text names the same folder and the user owns it.
 */
#include "fsio/far_run_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "fsio/long_path.h"
#include "fsio/runs_folder.h"

namespace quendry {
namespace {

// The folder `levels` folders above the folder of the file at `file_path`; "" past the top.
std::string FolderAbove(const std::string& file_path, int levels) {
  // Example: "/a/b/f" gives "/a/b"; with levels 2 the loop cuts it to "/a", then to "", which
  // returns "/"; with levels 3 it finds no slash and returns "".
  std::string folder = file_path.substr(0, file_path.rfind('/'));
  for (int level = 0; level < levels; ++level) {
    const std::size_t slash = folder.rfind('/');
    if (slash == std::string::npos) return "";
    folder.resize(slash);
  }
  return folder.empty() ? "/" : folder;
}

// The top of the file system holding `folder`, and how many folders above it that is.
UniqueFd TopOf(int folder, int& levels) {
  UniqueFd current(openat(folder, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  struct stat here {};
  if (!current.valid() || fstat(current.get(), &here) != 0) return UniqueFd();
  for (levels = 0;; ++levels) {
    UniqueFd parent(openat(current.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat above {};
    if (!parent.valid() || fstat(parent.get(), &above) != 0) return UniqueFd();
    // The walk stops at a parent on another device, or at a parent that is the folder itself (the
    // ".." of the root); levels counts the steps taken up.
    if (above.st_dev != here.st_dev || above.st_ino == here.st_ino) return current;
    current = std::move(parent);
    here = above;
  }
}

std::string Parent(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string LastName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

}  // namespace

FarRunFolder MakeFarRunFolder(int folder, const std::string& file_path, const std::string& id) {
  int levels = 0;
  const UniqueFd top = TopOf(folder, levels);
  struct stat top_status {};
  struct stat named {};
  const std::string top_path = FolderAbove(file_path, levels);
  // The path is returned only when it leads, by name, to the very folder the descriptors reached.
  if (!top.valid() || top_path.empty() || fstat(top.get(), &top_status) != 0 ||
      top_status.st_uid != geteuid() || stat(top_path.c_str(), &named) != 0 ||
      named.st_dev != top_status.st_dev || named.st_ino != top_status.st_ino) {
    return {};
  }
  const UniqueFd runs = MakePrivateFolder(top.get(), kFarRunsName);
  if (!runs.valid()) return {};
  UniqueFd run = MakePrivateFolder(runs.get(), id);
  if (!run.valid()) return {};
  // At "/" the empty prefix avoids a leading double slash.
  return {std::move(run), (top_path == "/" ? "" : top_path) + "/" + kFarRunsName + "/" + id};
}

UniqueFd OpenFarRunFolder(const std::string& path) {
  const std::string runs_path = Parent(path);
  // A path whose parent is not named kFarRunsName is refused with EPERM before anything is opened.
  if (LastName(runs_path) != kFarRunsName) {
    errno = EPERM;
    return UniqueFd();
  }
  const UniqueFd top = OpenLongPath(Parent(runs_path), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (!top.valid()) return UniqueFd();
  const UniqueFd runs = OpenPrivateFolder(top.get(), kFarRunsName);
  if (!runs.valid()) return UniqueFd();
  return OpenPrivateFolder(runs.get(), LastName(path));
}

void RemoveFarRunFolder(const std::string& path) {
  const UniqueFd run = OpenFarRunFolder(path);
  if (!run.valid()) return;
  EmptyFolder(run.get());
  const std::string runs_path = Parent(path);
  const UniqueFd runs = OpenLongPath(runs_path, O_PATH | O_DIRECTORY | O_CLOEXEC);
  // Failures here are ignored.
  if (runs.valid()) unlinkat(runs.get(), LastName(path).c_str(), AT_REMOVEDIR);
  const UniqueFd top = OpenLongPath(Parent(runs_path), O_PATH | O_DIRECTORY | O_CLOEXEC);
  // Only when no other run keeps files there.
  if (top.valid()) unlinkat(top.get(), kFarRunsName, AT_REMOVEDIR);
}

}  // namespace quendry
