#pragma once

#include <string>
#include <vector>

#include "filelist/walk_rules.h"

namespace quendry {

// Chooses the entries of a walk by name: -e extensions, --include and --exclude globs
// (fnmatch rules; a glob without "/" matches the name, one with "/" the path below the
// folder argument).
class NameFilter {
 public:
  explicit NameFilter(const WalkRules& rules);

  // `relative` is an entry's path below the folder argument, `name` its last part.
  // Whether an --exclude glob matches it (a folder then is not entered).
  bool Excludes(const char* relative, const char* name) const;
  // Whether a file of that path is chosen: it matches one -e and one --include, where
  // any are given.
  bool Includes(const char* relative, const char* name) const;

 private:
  std::vector<std::string> extension_patterns_;  // "*.md"
  std::vector<std::string> includes_;
  std::vector<std::string> excludes_;
};

}  // namespace quendry
