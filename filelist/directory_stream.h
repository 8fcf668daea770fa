#pragma once

#include <dirent.h>

#include <string>

namespace quendry {

// The entries of one folder, read in the order the system gives them ("." and ".."
// included).
class DirectoryStream {
 public:
  // Throws std::system_error when the folder cannot be opened.
  explicit DirectoryStream(const std::string& folder);
  ~DirectoryStream();
  DirectoryStream(const DirectoryStream&) = delete;
  DirectoryStream& operator=(const DirectoryStream&) = delete;

  // The next entry, valid until the next call; nullptr at the end. Throws
  // std::system_error when reading fails.
  const dirent* Next();

  // For looking entries up relative to the folder (fstatat).
  int fd() const { return dirfd(dir_); }

 private:
  DIR* dir_;
};

}  // namespace quendry
