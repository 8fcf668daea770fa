#pragma once

#include <string>
#include <vector>

#include "base/yield_hook.h"
#include "cli/input_listing.h"
#include "engine/run_inputs.h"

namespace quendry {

struct InputList {
  InputListing files;
  // "PATH: MESSAGE", one per folder that could not be listed and per entry that could
  // not be followed.
  std::vector<std::string> failures;
};

// The input files named by the PATH arguments, in the order given. A path that is not a
// folder is listed as given (a missing file then fails when its turn comes). A folder adds
// every regular file of its tree (see WalkTree), whatever its name: files matching "*.EXT"
// when `extension` is given, else every file. Paths in failures are shown as messages
// show names. Each file listed is added to `inputs` unless it is null. Whatever `yield`
// throws ends the listing.
InputList ListInputFiles(const std::vector<std::string>& paths, const std::string& extension,
                         YieldHook& yield, RunInputs* inputs);

}  // namespace quendry
