#include "fsio/long_path.h"

#include <fcntl.h>

#include <cerrno>
#include <climits>

namespace quendry {

UniqueFd OpenLongPath(const std::string& path, int flags, mode_t mode) {
  if (path.size() < PATH_MAX) return UniqueFd(open(path.c_str(), flags, mode));
  UniqueFd folder;
  std::size_t start = 0;
  // Each piece ends at the last slash that keeps it short; a name is at most NAME_MAX,
  // so one always does.
  while (path.size() - start >= PATH_MAX) {
    const std::size_t slash = path.rfind('/', start + PATH_MAX - 2);
    if (slash == std::string::npos || slash < start) {
      errno = ENAMETOOLONG;
      return UniqueFd();
    }
    // An empty piece is the root folder at the start of an absolute path, else a doubled
    // slash.
    const std::string piece = slash > start ? path.substr(start, slash - start)
                              : start == 0  ? "/"
                                            : ".";
    const int base = folder.valid() ? folder.get() : AT_FDCWD;
    UniqueFd next(openat(base, piece.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!next.valid()) return next;
    folder = std::move(next);
    start = slash + 1;
  }
  const int base = folder.valid() ? folder.get() : AT_FDCWD;
  return UniqueFd(openat(base, path.c_str() + start, flags, mode));
}

}  // namespace quendry
