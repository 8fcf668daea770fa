#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/yield_hook.h"

namespace quendry {

struct InputList {
  std::vector<std::string> files;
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
