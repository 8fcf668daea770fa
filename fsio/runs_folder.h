#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "fsio/unique_fd.h"

namespace quendry {

// Where the journals of runs are kept: $XDG_STATE_HOME/quendry/runs, or
// ~/.local/state/quendry/runs when that is not set to an absolute path.
std::string RunsFolderPath();

// Opens the runs folder at `path`, making what is missing of it private to the user. The
// folder and the one above it (quendry) must be the user's own, entered by nobody else, and
// no link: anyone else who could change a journal could make an undo write what they like.
// Throws FileError (write stage) saying why not.
UniqueFd OpenRunsFolder(const std::string& path);

// The access of every folder the journal makes: the user's alone.
inline constexpr mode_t kPrivateFolderMode = 0700;

// Opens one of the folders the runs folder holds, with the same checks; an invalid
// descriptor with errno set when it fails (EPERM: not private).
UniqueFd OpenPrivateFolder(int parent, const std::string& name);

// OpenPrivateFolder, once the folder is made where it was missing.
UniqueFd MakePrivateFolder(int parent, const std::string& name);

// The names a folder holds, "." and ".." left out; none when it cannot be read.
std::vector<std::string> FolderNames(int folder);

// Removes every name a folder holds (files: a run's folder holds no folder).
void EmptyFolder(int folder);

}  // namespace quendry
