#pragma once

#include <string>
#include <vector>

#include "base/yield_hook.h"
#include "filelist/input_listing.h"
#include "filelist/skip_reason.h"
#include "filelist/walk_rules.h"
#include "fsio/run_inputs.h"

namespace quendry {

// An entry a walk left out without failing.
struct SkippedEntry {
  std::string path;
  SkipReason reason;
};

struct InputList {
  InputListing files;
  // "PATH: MESSAGE", one per folder that could not be listed and per entry that could
  // not be examined.
  std::vector<std::string> failures;
  std::vector<SkippedEntry> skipped;  // in the order met
};

// The input files named by the PATH arguments, in the order given. A path that is not a
// folder is listed as given (a missing file then fails when its turn comes), whatever
// `rules` say. A folder adds the regular files of its tree that `rules` choose (see
// WalkTree). Paths in failures are shown as messages show names. Each file listed is
// added to `inputs` unless it is null. Whatever `yield` throws ends the listing.
InputList ListInputFiles(const std::vector<std::string>& paths, const WalkRules& rules,
                         YieldHook& yield, RunInputs* inputs);

}  // namespace quendry
