#include "filelist/path_probes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "filelist/system_failure.h"

namespace quendry {

bool FolderExists(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool PathExists(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0;
}

bool IsExistingFile(const std::string& path) { return IsExistingFileAt(AT_FDCWD, path.c_str()); }

bool IsExistingFileAt(int dir_fd, const char* name) {
  // Non-blocking so that a named pipe cannot hang the caller; nothing is read.
  const int fd = openat(dir_fd, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  // Out of descriptors, the file's existence is unknown: calling it missing would drop it
  // from a run that then passes for done.
  if (fd < 0 && (errno == EMFILE || errno == ENFILE)) ThrowSystemError(errno);
  if (fd < 0) return false;
  struct stat status {};
  const bool is_file = fstat(fd, &status) == 0 && !S_ISDIR(status.st_mode);
  close(fd);
  return is_file;
}

}  // namespace quendry
