#pragma once

#include <string>

#include "engine/unique_fd.h"

namespace quendry {

// Opens a path of any length, following symbolic links as open() does: a path past
// PATH_MAX is reached a piece at a time, each piece opened relative to the folder before
// it. Returns an invalid descriptor with errno set when it fails.
UniqueFd OpenLongPath(const std::string& path, int flags, mode_t mode = 0);

// A path the system calls that take a path can use for a file at any path: the path
// itself when short enough, else the file's name in its folder, held open.
struct ReachablePath {
  std::string path;
  UniqueFd folder;  // the folder the path goes through, when it had to be opened
};

// Throws FileError (of the given stage) when the file's folder cannot be opened.
ReachablePath ReachPath(const std::string& path, bool for_writing);

}  // namespace quendry
