#pragma once

#include <sys/stat.h>

#include <string>

#include "base/file_error.h"
#include "fsio/unique_fd.h"

namespace quendry {

// Where a file is: the folder that holds it, held open, and its name there. Found once, so
// that whatever is later done to the file goes through that folder, whatever becomes of
// its path meanwhile.
struct FilePlace {
  UniqueFd folder;
  std::string name;
};

// Whether a symbolic link may be followed to what it leads to: a link of the user running
// the program, of the system's administrator, or of the owner of what it leads to. Anyone
// else's link could lead a run to files its owner may not touch.
bool MayFollowLink(const struct stat& link, const struct stat& target);

// The place of the last name of `path` (from the working folder): its folder opened,
// symbolic links on the way followed as the system follows them but only under
// MayFollowLink, at any length. A path ending in a slash names its folder as ".".
// Throws FileError of `stage`.
FilePlace PlaceOf(const std::string& path, FileError::Stage stage);

// Opens the file at a place with the given open() flags, following a symbolic link there
// only under MayFollowLink. Throws FileError of `stage`.
UniqueFd OpenAt(const FilePlace& place, int flags, FileError::Stage stage);

// A second descriptor of the same folder, so that a place can be handed on while the
// folder stays held where it was. Throws FileError of `stage`.
UniqueFd SameFolder(int folder, FileError::Stage stage);

// The text of the symbolic link `link` (opened with O_PATH | O_NOFOLLOW) holds. Throws
// FileError of `stage`.
std::string LinkText(int link, FileError::Stage stage);

}  // namespace quendry
