/*
 * Wraps opendir, readdir and closedir, turning each failure into a thrown system error.
 */
#include "filelist/directory_stream.h"

#include <cerrno>

#include "filelist/system_failure.h"

namespace quendry {

DirectoryStream::DirectoryStream(const std::string& folder) : dir_(opendir(folder.c_str())) {
  if (dir_ == nullptr) ThrowSystemError(errno);
}

DirectoryStream::~DirectoryStream() { closedir(dir_); }

const dirent* DirectoryStream::Next() {
  // readdir returns null both at the end and on failure; clearing errno first tells the two apart.
  errno = 0;
  const dirent* entry = readdir(dir_);
  if (entry == nullptr && errno != 0) ThrowSystemError(errno);
  return entry;
}

}  // namespace quendry
