#pragma once

#include <string_view>

namespace quendry {

// How the parts of a diff look: plain, or in the colours terminals show diffs in.
struct DiffStyle {
  bool color = false;

  std::string_view Header() const { return color ? "\x1b[1m" : ""; }
  std::string_view HunkHeader() const { return color ? "\x1b[36m" : ""; }
  std::string_view Removed() const { return color ? "\x1b[31m" : ""; }
  std::string_view Added() const { return color ? "\x1b[32m" : ""; }
  std::string_view Reset() const { return color ? "\x1b[m" : ""; }
};

}  // namespace quendry
