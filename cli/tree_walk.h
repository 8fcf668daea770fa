#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

#include "engine/yield_hook.h"

namespace quendry {

// A regular file a tree walk found: its path, and the device and inode reading it reaches.
struct FoundFile {
  std::string path;
  dev_t device;
  ino_t inode;
};

// Walks the folder tree at root breadth first, each folder's entries in the order the
// system gives them, and hands every regular file whose name matches pattern ("" for
// every name) to found, whatever its name holds. Symbolic links are followed, to files
// and to folders, but no folder (device and inode) is walked twice, so a link loop ends.
// What cannot be opened, read or followed (a folder, a dangling link) goes to failed with
// the system's reason; the walk goes on. Paths are root, a slash, and the names below it;
// paths longer than PATH_MAX are reached from open folders. yield runs once per entry;
// whatever it throws ends the walk.
void WalkTree(const std::string& root, std::string_view pattern, YieldHook& yield,
              const std::function<void(FoundFile file)>& found,
              const std::function<void(const std::string& path, int error_number)>& failed);

}  // namespace quendry
