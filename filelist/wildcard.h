#pragma once

#include <string_view>

namespace quendry {

// Matches a file name against a listing pattern: "*" stands for any run of characters
// (also none), "?" for exactly one character, letters compare without regard to case,
// and "*.*" matches every name, also one without a dot. Names are UTF-8; a byte that is
// not part of valid UTF-8 matches only itself.
bool MatchesWildcard(std::string_view name, std::string_view pattern);

}  // namespace quendry
