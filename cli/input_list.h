#pragma once

#include <string>
#include <vector>

namespace quendry {

// The input files named by the PATH arguments, in the order given. A path that is not a
// folder is listed as given (a missing file then fails when its turn comes).
// `extension` is the -e pattern for folder arguments. Throws UsageError for a folder
// argument: walking folders is not supported yet.
std::vector<std::string> ListInputFiles(const std::vector<std::string>& paths,
                                        const std::string& extension);

}  // namespace quendry
