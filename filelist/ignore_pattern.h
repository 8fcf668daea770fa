#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quendry {

// One rule of a git ignore file.
struct IgnorePattern {
  std::string glob;           // without "!", a leading "/" and a trailing "/"
  bool negated = false;       // "!": re-includes what an earlier rule ignored
  bool folders_only = false;  // a trailing "/"
  bool on_name = false;       // no "/" but a trailing one: matches the last name at any level
  bool literal = false;       // no wildcard and no escape: compared as it stands
};

// The rule a line of an ignore file gives, or none for a blank line or a comment. Trailing
// spaces go unless escaped with "\".
std::optional<IgnorePattern> ParseIgnoreLine(std::string_view line);

// Whether `path` matches `glob` as git matches a rule holding "/": fnmatch(3) with
// FNM_PATHNAME, where a leading "**/" matches in every folder, a trailing "/**" everything
// inside, and "/**/" zero or more folders.
bool MatchesIgnoreGlob(std::string_view glob, std::string_view path);

}  // namespace quendry
