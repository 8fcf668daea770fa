/*
 * Lists a folder's matching regular files by reading its entries once. Each name is tested against
 * the wildcard, then for its type, then with IsExistingFileAt, all relative to the open folder's
 * descriptor.
 */
#include "filelist/folder_listing.h"

#include <dirent.h>
#include <sys/stat.h>

#include <optional>
#include <system_error>

#include "filelist/directory_stream.h"
#include "filelist/path_probes.h"
#include "filelist/wildcard.h"

namespace quendry {
namespace {

// d_type settles most entries without a system call. A link or an unknown type needs fstatat,
// which follows links, so a link to a file counts and a dangling link does not.
bool IsRegularFile(int dir_fd, const dirent& entry) {
  if (entry.d_type == DT_REG) return true;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  struct stat status {};
  return fstatat(dir_fd, entry.d_name, &status, 0) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

std::vector<std::string> ListFolderFiles(std::string folder, std::string_view pattern) {
  if (folder.empty() || folder.back() != '/') folder.push_back('/');
  std::vector<std::string> names;
  std::optional<DirectoryStream> stream;
  try {
    stream.emplace(folder);
  } catch (const std::system_error& failure) {
    if (failure.code() == std::errc::no_such_file_or_directory ||
        failure.code() == std::errc::not_a_directory) {
      return names;
    }
    throw;
  }
  while (const dirent* entry = stream->Next()) {
    // The cheap name test runs first, so the stat calls are made only for names that match.
    const std::string_view name = entry->d_name;
    // Looked up in the open folder: no walk along the folder's path for each name.
    if (MatchesWildcard(name, pattern) && IsRegularFile(stream->fd(), *entry) &&
        IsExistingFileAt(stream->fd(), entry->d_name)) {
      names.emplace_back(name);
    }
  }
  return names;
}

}  // namespace quendry
