#pragma once

#include <string>

namespace quendry {

// True when the path's last-change time can be read: an existing file or folder. Any
// failure (missing, empty or malformed path, no access) gives false; nothing is reported.
bool PathExists(const std::string& path);

}  // namespace quendry
