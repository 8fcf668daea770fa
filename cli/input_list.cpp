#include "cli/input_list.h"

#include <sys/stat.h>

#include "cli/usage_error.h"

namespace quendry {
namespace {

bool IsFolder(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

std::vector<std::string> ListInputFiles(const std::vector<std::string>& paths,
                                        const std::string& /*extension*/) {
  std::vector<std::string> files;
  files.reserve(paths.size());
  for (const std::string& path : paths) {
    // The folder walk goes here; `extension` then selects the files it lists.
    if (IsFolder(path)) {
      throw UsageError(path + ": folder arguments are not supported yet; name the files");
    }
    files.push_back(path);
  }
  return files;
}

}  // namespace quendry
