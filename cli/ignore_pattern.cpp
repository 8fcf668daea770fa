#include "cli/ignore_pattern.h"

#include <fnmatch.h>

namespace quendry {
namespace {

constexpr std::string_view kAnyFolders = "**/";
constexpr std::string_view kAnyFoldersBetween = "/**/";
constexpr std::string_view kAnythingInside = "/**";

// The line without trailing spaces; a space escaped by "\" stays.
std::string_view WithoutTrailingSpaces(std::string_view line) {
  std::size_t end = line.size();
  // A trailing space stays when an odd number of backslashes stand right before it. Thus
  // backslash-space keeps its space, while two backslashes then a space lose it.
  while (end > 0 && line[end - 1] == ' ') {
    std::size_t backslashes = 0;
    while (backslashes < end - 1 && line[end - 2 - backslashes] == '\\') ++backslashes;
    if (backslashes % 2 == 1) break;
    --end;
  }
  return line.substr(0, end);
}

bool Fnmatch(std::string_view glob, std::string_view path) {
  return fnmatch(std::string(glob).c_str(), std::string(path).c_str(), FNM_PATHNAME) == 0;
}

}  // namespace

std::optional<IgnorePattern> ParseIgnoreLine(std::string_view line) {
  // An empty line or a "#" line gives no pattern; this is checked before spaces are trimmed.
  if (line.empty() || line.front() == '#') return std::nullopt;
  line = WithoutTrailingSpaces(line);
  IgnorePattern pattern;
  if (line.starts_with('!')) {
    pattern.negated = true;
    line.remove_prefix(1);
  }
  if (line.ends_with('/')) {
    pattern.folders_only = true;
    line.remove_suffix(1);
  }
  // on_name is set only for a glob with no slash left after "!" and a trailing "/" are taken off.
  // It is decided before a leading "/" is removed, so "/build" does not get it.
  pattern.on_name = line.find('/') == std::string_view::npos;
  if (line.starts_with('/')) line.remove_prefix(1);
  // A line of only "!", "/" or spaces gives no pattern.
  if (line.empty()) return std::nullopt;
  pattern.glob = line;
  // Such a glob is literal: it holds no wildcard, bracket or escape character.
  pattern.literal = line.find_first_of("*?[\\") == std::string_view::npos;
  return pattern;
}

bool MatchesIgnoreGlob(std::string_view glob, std::string_view path) {
  if (glob.starts_with(kAnyFolders)) {
    const std::string_view rest = glob.substr(kAnyFolders.size());
    for (std::size_t start = 0;;) {
      if (MatchesIgnoreGlob(rest, path.substr(start))) return true;
      const std::size_t slash = path.find('/', start);
      if (slash == std::string_view::npos) return false;
      start = slash + 1;
    }
  }
  const std::size_t between = glob.find(kAnyFoldersBetween);
  const bool inside = between == std::string_view::npos && glob.ends_with(kAnythingInside);
  // With no "**" form left, fnmatch decides.
  if (between == std::string_view::npos && !inside) return Fnmatch(glob, path);
  const std::string_view head =
      glob.substr(0, inside ? glob.size() - kAnythingInside.size() : between);
  for (std::size_t slash = path.find('/'); slash != std::string_view::npos;
       slash = path.find('/', slash + 1)) {
    if (!Fnmatch(head, path.substr(0, slash))) continue;
    if (inside || MatchesIgnoreGlob(glob.substr(between + 1), path.substr(slash + 1))) return true;
  }
  return false;
}

}  // namespace quendry
