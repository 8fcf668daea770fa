#pragma once

#include <string>

#include "fsio/unique_fd.h"

namespace quendry {

// The name of the folder, at the top of a file system other than the journal's, that holds
// the folders of runs keeping files of that file system by a link.
inline constexpr const char* kFarRunsName = ".quendry-runs";

struct FarRunFolder {
  UniqueFd folder;
  std::string path;  // absolute; empty when there is none
};

// The folder of run `id` at the top of the file system that holds `folder` (the folder of
// the file at the absolute path `file_path`), made private when missing. Only at a top that
// is the user's own and that `file_path` reaches by a plain path (no link or ".." on the way
// from there). None otherwise.
FarRunFolder MakeFarRunFolder(int folder, const std::string& file_path, const std::string& id);

// Opens the far run folder at `path`, checked as a run folder is: the user's own and
// private, under a private kFarRunsName. An invalid descriptor with errno set when not.
UniqueFd OpenFarRunFolder(const std::string& path);

// Removes the far run folder at `path` and what it keeps, then kFarRunsName when empty.
void RemoveFarRunFolder(const std::string& path);

}  // namespace quendry
