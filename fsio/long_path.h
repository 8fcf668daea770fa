#pragma once

#include <string>

#include "fsio/unique_fd.h"

namespace quendry {

// Opens a path of any length, following symbolic links as open() does: a path past
// PATH_MAX is reached a piece at a time, each piece opened relative to the folder before
// it. Returns an invalid descriptor with errno set when it fails.
UniqueFd OpenLongPath(const std::string& path, int flags, mode_t mode = 0);

}  // namespace quendry
