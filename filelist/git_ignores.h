#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "filelist/ignore_rules.h"

namespace quendry {

// One set of git ignore rules in force in a folder of a walk, and the sets it overrides.
struct IgnoreLevel {
  std::shared_ptr<const IgnoreLevel> next;  // rules that lose to these
  IgnoreRules rules;
  // An entry's path below the rules' folder: `above`, then its walk path from walk_start
  // on. `above` is the path from the rules' folder down to the walk's root for rules of
  // folders above it ("" or ending in "/").
  std::string above;
  std::size_t walk_start = 0;
};
using IgnoreChain = std::shared_ptr<const IgnoreLevel>;

// Whether git ignores the entry at walk path `path`, whose name starts at name_start.
bool IsIgnored(const IgnoreLevel* chain, const std::string& path, std::size_t name_start,
               bool is_folder);

// Gathers the rules as a walk descends: each folder's .gitignore over its parent's rules,
// in a work tree's top folder its info/exclude and the user's excludes file below them.
// A folder holding ".git" starts another work tree. An ignore file that cannot be read
// adds no rule.
class GitIgnores {
 public:
  // The rules in force at the walk's `root` from above it (none outside a work tree);
  // its entries' paths are root_prefix and their names.
  static IgnoreChain ForRoot(const std::string& root, const std::string& root_prefix);

  // The rules in force in the folder open as `fd`, whose entries' paths start with
  // `prefix`, given its parent folder's rules (the root: ForRoot's).
  static IgnoreChain ForFolder(IgnoreChain parent, int fd, const std::string& prefix, bool is_root);
};

}  // namespace quendry
