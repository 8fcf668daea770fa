#pragma once

#include <string>
#include <vector>

namespace quendry {

// The extensions -e gives, each without a leading ".". Throws UsageError for an empty one
// and for one holding "*", "?" or "/", which only --include can take.
std::vector<std::string> ParseExtensions(const std::vector<std::string>& values);

}  // namespace quendry
