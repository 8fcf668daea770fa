#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/yield_hook.h"

namespace quendry {

// One input file, and where its path below the folder argument that found it starts.
struct ListedFile {
  std::string path;
  std::size_t tree_start = 0;  // 0: given as it is, not found in a folder

  bool in_tree() const { return tree_start > 0; }
};

struct InputList {
  std::vector<ListedFile> files;
  // "PATH: MESSAGE", one per folder that could not be listed and per entry that could
  // not be followed.
  std::vector<std::string> failures;
};

// The device and inode of a file a folder walk found.
using FoundIdentity = std::optional<std::pair<dev_t, ino_t>>;

// The input files named by the PATH arguments, in the order given. A path that is not a
// folder is listed as given (a missing file then fails when its turn comes). A folder adds
// every regular file of its tree (see WalkTree), whatever its name: files matching "*.EXT"
// when `extension` is given, else every file. Paths in failures are shown as messages
// show names. `listed` is called for each file as soon as it is found, in list order, with
// the identity the walk found (none for a path given as it is); whatever `yield` throws
// ends the listing.
InputList ListInputFiles(
    const std::vector<std::string>& paths, const std::string& extension, YieldHook& yield,
    const std::function<void(const std::string& file, const FoundIdentity& identity)>& listed);

}  // namespace quendry
