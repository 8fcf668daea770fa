#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "base/yield_hook.h"

namespace quendry {

// What a tree walk meets. Folders are numbered in the order they are entered, the root 0.
class TreeVisitor {
 public:
  virtual ~TreeVisitor() = default;
  // The folder `name` of the folder numbered `parent` is entered: the files found next are
  // in it.
  virtual void Entered(std::size_t parent, std::string_view name) = 0;
  // A regular file of the folder entered last, and the device and inode reading it reaches.
  virtual void Found(std::string_view name, dev_t device, ino_t inode) = 0;
  // What could not be opened, read or followed, and the system's reason.
  virtual void Failed(const std::string& path, int error_number) = 0;
};

// Walks the folder tree at root breadth first, each folder's entries in the order the
// system gives them, and hands every regular file whose name matches pattern ("" for
// every name) to the visitor, whatever its name holds. Symbolic links are followed, to
// files and to folders, but no folder (device and inode) is walked twice, so a link loop
// ends. What cannot be opened, read or followed (a folder, a dangling link) is a failure;
// the walk goes on. Paths are root, a slash, and the names below it; paths longer than
// PATH_MAX are reached from open folders. yield runs once per entry; whatever it throws
// ends the walk.
void WalkTree(const std::string& root, std::string_view pattern, YieldHook& yield,
              TreeVisitor& visitor);

}  // namespace quendry
