#pragma once

#include <sys/types.h>

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quendry {

// Enough to tell whether two paths name the same file, before or after it exists.
struct FileIdentity {
  std::string resolved_path;  // absolute, symbolic links resolved as far as the path exists
  std::optional<std::pair<dev_t, ino_t>> inode;  // when the file exists
};

FileIdentity IdentifyFile(const std::string& path);

// Identifies many files, resolving each folder only once and from its parent's
// resolution: a long list then costs one status look-up per file and per new folder,
// however deep the folders.
class FileIdentifier {
 public:
  FileIdentity Identify(const std::string& path);

 private:
  const std::string& ResolvedFolder(const std::string& folder);

  static constexpr std::size_t kCachedFolders = 256;

  std::unordered_map<std::string, std::string> resolved_folders_;
};

// The file one list entry reads and the file it writes.
struct FileAccess {
  FileIdentity read;
  FileIdentity write;
};

// For each entry, the earlier entries that must finish before it may start so that running
// entries side by side gives the same files as running them one by one in list order: an
// entry waits for the last earlier entry that writes the file it reads or writes, and for
// the earlier entries that read the file it writes since that file was last written.
class OrderingTracker {
 public:
  // The dependencies of the next entry, numbered from 0 in the order added.
  std::vector<std::size_t> Add(const FileAccess& entry);

  // Forgets the earliest entry still known, once it is done: no later entry needs to wait
  // for it any more.
  void Forget(std::size_t entry);

 private:
  // What is known about one file so far.
  struct FileHistory {
    std::optional<std::size_t> last_writer;
    std::vector<std::size_t> readers_since_write;
  };

  std::unordered_map<std::string, FileHistory> histories_;
  std::size_t entries_ = 0;
  std::deque<std::vector<std::string>> keys_;  // of each entry not yet forgotten
};

// The same for a whole list.
std::vector<std::vector<std::size_t>> OrderingDependencies(const std::vector<FileAccess>& entries);

}  // namespace quendry
