#pragma once

#include <sys/stat.h>

#include <string>

#include "fsio/file_place.h"
#include "fsio/unique_fd.h"

namespace quendry {

// The file a write is to land in, found without ever building a path from link text:
// the folder that holds it and its name there. A symbolic link as the target is followed
// only when it belongs to the user running the program and leads through no other link,
// and then by the kernel. Refuses, by throwing FileError (write stage), a link of another
// user, a link that leads through another link, a link to a missing file, a folder,
// anything else that is not a regular file, a file whose owner may not write it, and in a
// sticky folder a file of someone other than the user and the folder's owner (the
// system's own check for such folders, which a rename passes by).
struct OutputTarget {
  UniqueFd folder;        // the folder holding the file, opened as a path
  std::string name;       // the file's name in that folder
  UniqueFd file;          // the existing file opened as a path; none for a new target
  struct stat status {};  // the existing file's status
  std::string link_text;  // the text of the user's own link followed to the file, if one was

  bool exists() const { return file.valid(); }
};

// The place of the target a path gives, its folder opened (see PlaceOf); the file itself is
// not looked at. A path that ends in a slash names no file: a write-stage FileError.
FilePlace OutputPlaceOf(const std::string& path);

// The target at a place found beforehand; a second descriptor of its folder is taken.
OutputTarget TargetAt(const FilePlace& place);

// Looks at the file the target's name holds, in its folder: sets file and status when it
// exists, following a link as described above.
void LookUpTarget(OutputTarget& target);

}  // namespace quendry
