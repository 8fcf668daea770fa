#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace quendry {

// How a folder argument is walked and which of its files are listed.
struct WalkRules {
  bool follow_links = false;            // links met inside are followed, to files and folders
  bool hidden = false;                  // names starting with "." are walked and listed
  bool git_ignore = true;               // what git ignores inside a work tree is left out
  std::vector<std::string> extensions;  // "md" lists *.md, without regard to case
  std::vector<std::string> includes;    // globs a file must match one of
  std::vector<std::string> excludes;    // globs no file or folder may match
  // Folders (device, inode) a walk never enters below its root, whatever their name.
  std::vector<std::pair<dev_t, ino_t>> left_alone;
};

}  // namespace quendry
