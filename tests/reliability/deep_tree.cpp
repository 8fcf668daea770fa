/*
 * Builds and removes a folder chain deeper than a path can name by working only through
 * descriptors of open folders. The constructor descends with openat, adding one "d" per level plus
 * links and files. Remove climbs the chain from the root, shortening it one level per turn.
 * ReadDeep opens a file through OpenLongPath, and DeepPath only builds the text of such a path.
 */
#include "tests/reliability/deep_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string_view>

#include "fsio/long_path.h"

namespace quendry {

namespace fs = std::filesystem;

DeepTree::DeepTree(const std::string& root, int levels) : root_(root) {
  fs::create_directory(root);
  int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY);
  // fd is the current level. The loop stops early when a level cannot be opened.
  for (int level = 1; level <= levels && fd >= 0; ++level) {
    // Levels 2 to 20 get links to the parent, to the folder itself and to the root by absolute
    // path, which give a tree walk loops.
    if (level >= 2 && level <= 20) {
      symlinkat("..", fd, "up");
      symlinkat(".", fd, "self");
      symlinkat(root.c_str(), fd, "root");
    }
    // With levels equal to 10, both conditions name the same file, so only one file is written.
    if (level == 10 || level == levels) {
      const std::string name = "level" + std::to_string(level) + ".txt";
      const int file = openat(fd, name.c_str(), O_WRONLY | O_CREAT, 0644);
      (void)!write(file, "x\n", 2);
      close(file);
    }
    mkdirat(fd, "d", 0755);
    const int next = openat(fd, "d", O_RDONLY | O_DIRECTORY);
    close(fd);
    fd = next;
  }
  close(fd);
}

void DeepTree::Remove(const std::string& root) {
  const int root_fd = open(root.c_str(), O_RDONLY | O_DIRECTORY);
  // Each turn moves root/d/d up to root/next, empties root/d of its files and links, removes it,
  // and renames next to d, until the root has no "d".
  for (int fd; (fd = openat(root_fd, "d", O_RDONLY | O_DIRECTORY)) >= 0;) {
    renameat(fd, "d", root_fd, "next");
    DIR* dir = fdopendir(fd);
    while (const dirent* entry = readdir(dir)) {
      const std::string_view name = entry->d_name;
      if (name != "." && name != "..") unlinkat(fd, entry->d_name, 0);
    }
    closedir(dir);
    unlinkat(root_fd, "d", AT_REMOVEDIR);
    renameat(root_fd, "next", root_fd, "d");
  }
  close(root_fd);
  std::error_code ignored;
  // The final remove_all clears what is left at the root, and errors are ignored.
  fs::remove_all(root, ignored);
}

std::string ReadDeep(const std::string& path) {
  const UniqueFd file = OpenLongPath(path, O_RDONLY | O_CLOEXEC);
  std::string content;
  char buffer[256];
  for (ssize_t got; file.valid() && (got = read(file.get(), buffer, sizeof buffer)) > 0;) {
    content.append(buffer, static_cast<std::size_t>(got));
  }
  return content;
}

std::string DeepPath(const std::string& root, int level, const std::string& name) {
  std::string path = root;
  // Level 1 is the root itself. For example, level 3 gives root/d/d/name.
  for (int i = 1; i < level; ++i) path += "/d";
  return path + "/" + name;
}

}  // namespace quendry
