#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "base/yield_hook.h"

namespace quendry {

// One input file, and where its path below the folder argument that found it starts.
struct ListedFile {
  std::string path;
  std::size_t tree_start = 0;  // 0: given as it is, not found in a folder

  bool in_tree() const { return tree_start > 0; }
};

struct InputList {
  std::vector<ListedFile> files;
  std::vector<std::string> failures;  // "PATH: MESSAGE", one per folder that could not be read
};

// The input files named by the PATH arguments, in the order given. A path that is not a
// folder is listed as given (a missing file then fails when its turn comes). A folder adds
// its whole tree with the folder-add rules: files matching "*.EXT" when `extension` is
// given, else every file. Paths in failures are shown as messages show names.
// `listed` is called for each file as soon as it is found, in list order; whatever `yield`
// throws ends the listing.
InputList ListInputFiles(const std::vector<std::string>& paths, const std::string& extension,
                         YieldHook& yield,
                         const std::function<void(const std::string& file)>& listed);

}  // namespace quendry
