/*
 * Holds the walk's -e, --include and --exclude rules and tests entries against them, each glob
 * with fnmatch on either the name or the relative path.
 */
#include "filelist/name_filter.h"

#include <fnmatch.h>

#include <algorithm>

#include "filelist/wildcard.h"

namespace quendry {
namespace {

bool AnyGlobMatches(const std::vector<std::string>& globs, const char* relative, const char* name) {
  return std::any_of(globs.begin(), globs.end(), [&](const std::string& glob) {
    const char* subject = glob.find('/') == std::string::npos ? name : relative;
    return fnmatch(glob.c_str(), subject, FNM_PATHNAME) == 0;
  });
}

}  // namespace

NameFilter::NameFilter(const WalkRules& rules)
    : includes_(rules.includes), excludes_(rules.excludes) {
  for (const std::string& extension : rules.extensions) {
    // -e md becomes "*.md", which Includes matches against the name with MatchesWildcard.
    extension_patterns_.push_back("*." + extension);
  }
}

bool NameFilter::Excludes(const char* relative, const char* name) const {
  return AnyGlobMatches(excludes_, relative, name);
}

bool NameFilter::Includes(const char* relative, const char* name) const {
  // With -e given, a file whose name fits no extension is left out before any --include glob is
  // tried.
  if (!extension_patterns_.empty() &&
      std::none_of(extension_patterns_.begin(), extension_patterns_.end(),
                   [&](const std::string& pattern) { return MatchesWildcard(name, pattern); })) {
    return false;
  }
  return includes_.empty() || AnyGlobMatches(includes_, relative, name);
}

}  // namespace quendry
