#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "base/yield_hook.h"
#include "filelist/skip_reason.h"
#include "filelist/walk_rules.h"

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
  // An entry left out without failing: a link not followed, a fifo, a socket, a device.
  virtual void Skipped(const std::string& path, SkipReason reason) = 0;
  // What could not be opened, read or followed, and the system's reason.
  virtual void Failed(const std::string& path, int error_number) = 0;
};

// Walks the folder tree at root breadth first, each folder's entries in the order the
// system gives them, and hands the regular files `rules` choose to the visitor, whatever
// their names hold. The root is followed if it is a link; links met inside are skipped,
// or with rules.follow_links followed (a link that leads nowhere, or one MayFollowLink
// refuses, skipped), but no folder
// (device and inode) is walked twice, so a link loop ends. Without follow_links every
// folder below the root is opened from the root without following a link, so a folder
// swapped for a link meanwhile leads nowhere outside. Names starting with "." are left
// out unless rules.hidden; version-control folders always. Inside a git work tree, what
// git ignores is left out unless rules.git_ignore is off. What cannot be opened or read
// is a failure; the walk goes on. Paths are root, a slash, and the names below it; paths
// longer than PATH_MAX are reached from open folders. yield runs once per entry; whatever
// it throws ends the walk.
void WalkTree(const std::string& root, const WalkRules& rules, YieldHook& yield,
              TreeVisitor& visitor);

}  // namespace quendry
