#include "filelist/ignore_pattern.h"

#include <fnmatch.h>

#include <vector>

namespace quendry {
namespace {

constexpr std::string_view kAnyNames = "**";

// The line without trailing spaces; a space escaped by "\" stays.
std::string_view WithoutTrailingSpaces(std::string_view line) {
  std::size_t end = line.size();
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

std::vector<std::string_view> Names(std::string_view path) {
  std::vector<std::string_view> names;
  for (std::size_t start = 0;;) {
    const std::size_t slash = path.find('/', start);
    names.push_back(path.substr(start, slash - start));
    if (slash == std::string_view::npos) return names;
    start = slash + 1;
  }
}

// Whether the `length` names of the glob from `at` match the path's names from `start`.
bool RunMatches(const std::vector<std::string_view>& names, std::size_t at, std::size_t length,
                const std::vector<std::string_view>& parts, std::size_t start) {
  for (std::size_t i = 0; i < length; ++i) {
    if (!Fnmatch(names[at + i], parts[start + i])) return false;
  }
  return true;
}

}  // namespace

std::optional<IgnorePattern> ParseIgnoreLine(std::string_view line) {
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
  pattern.on_name = line.find('/') == std::string_view::npos;
  if (line.starts_with('/')) line.remove_prefix(1);
  if (line.empty()) return std::nullopt;
  pattern.glob = line;
  pattern.literal = line.find_first_of("*?[\\") == std::string_view::npos;
  return pattern;
}

bool MatchesIgnoreGlob(std::string_view glob, std::string_view path) {
  if (glob.find("**") == std::string_view::npos) return Fnmatch(glob, path);
  // "**" as a whole name matches any number of folders; every other name of the glob
  // matches exactly one name of the path. So the runs between the "**" are placed left to
  // right, each as early as it fits: linear in the path, however many "**" a hostile
  // ignore file holds.
  const std::vector<std::string_view> names = Names(glob);
  const std::vector<std::string_view> parts = Names(path);
  std::size_t at = 0;      // the next name of the glob
  std::size_t placed = 0;  // the names of the path matched so far
  const bool leading_any = names.front() == kAnyNames;
  while (at < names.size()) {
    if (names[at] == kAnyNames) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < names.size() && names[end] != kAnyNames) ++end;
    const std::size_t length = end - at;
    const bool first = at == 0;
    const bool last = end == names.size();
    if (parts.size() < placed + length) return false;
    std::size_t start = placed;
    if (last && !first) start = parts.size() - length;
    for (;; ++start) {
      if (start + length > parts.size() || (first && start > 0)) return false;
      if (RunMatches(names, at, length, parts, start)) break;
      if (last && !first) return false;
    }
    placed = start + length;
    at = end;
  }
  // A trailing "**" needs something inside; a leading one alone anything at all.
  if (names.back() == kAnyNames && !(leading_any && names.size() == 1)) {
    return placed < parts.size();
  }
  return placed == parts.size();
}

}  // namespace quendry
