#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "fsio/unique_fd.h"

namespace quendry {

// Opens the folder below `root` (an open folder) that a file found in a folder tree goes
// to: the folders of its path from `tree_start` on, each made when missing with the
// permission bits of its source folder (read, write and search kept for the owner, so the
// results can go in) less the umask. Works from descriptor to descriptor and refuses a
// symbolic link among those folders, so nothing lands outside `root` through a link
// someone planted in it. Adds the path below `root` of each folder it makes to `made`.
// Throws FileError (write stage).
UniqueFd OpenTreeFolder(int root, std::string_view path, std::size_t tree_start,
                        std::vector<std::string>& made);

// Removes the folder at `folder` below `root` if it is empty, following no symbolic link
// on the way; leaves anything else as it is.
void RemoveTreeFolderIfEmpty(int root, std::string_view folder);

}  // namespace quendry
