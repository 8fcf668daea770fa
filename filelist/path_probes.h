#pragma once

#include <string>

namespace quendry {

// Existence tests: an error while looking at the path gives false, except that the file
// tests throw std::system_error when the process has no descriptor left to look with.

// True when path names an existing folder (a link to a folder counts).
bool FolderExists(const std::string& path);

// True when the status of path (a file or a folder) can be read.
bool PathExists(const std::string& path);

// True when path can be opened for reading and is not a folder.
bool IsExistingFile(const std::string& path);

// The same for a name in the folder open as dir_fd.
bool IsExistingFileAt(int dir_fd, const char* name);

}  // namespace quendry
