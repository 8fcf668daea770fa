/*
 * Probes a path with stat; an empty path is false without a call.
 */
#include "app/path_exists.h"

#include <sys/stat.h>

namespace quendry {

bool PathExists(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

}  // namespace quendry
