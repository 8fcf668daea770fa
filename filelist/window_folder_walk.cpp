#include "filelist/window_folder_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <compare>
#include <cstdint>
#include <optional>
#include <set>
#include <system_error>

#include "filelist/attribute_word.h"
#include "filelist/directory_stream.h"
#include "filelist/name_chars.h"
#include "filelist/path_probes.h"
#include "filelist/system_failure.h"

namespace quendry {
namespace {

// Step numbers shown in a report: the entry test, and the test before appending a folder.
constexpr int kStepTestEntry = 3;
constexpr int kStepTestFound = 8;

// Hidden system folders (plain, and as a link) are walked only at the file system root.
constexpr std::uint32_t kHiddenSystemFolder =
    kAttributeHidden | kAttributeSystem | kAttributeDirectory;
constexpr std::uint32_t kHiddenSystemLink = kHiddenSystemFolder | kAttributeAlias;

struct FolderId {
  dev_t device;
  ino_t inode;
  auto operator<=>(const FolderId&) const = default;
};

FolderId StatFolderId(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) ThrowSystemError(errno);
  return {status.st_dev, status.st_ino};
}

// The identity of a directory entry when it is a folder, following symbolic links.
std::optional<FolderId> SubfolderId(int dir_fd, const dirent& entry) {
  if (entry.d_type != DT_DIR && entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) {
    return std::nullopt;
  }
  struct stat status {};
  if (fstatat(dir_fd, entry.d_name, &status, 0) != 0) {
    // A dangling or self-referring link, or an entry gone since it was read.
    if (errno == ENOENT || errno == ELOOP || errno == ENOTDIR) return std::nullopt;
    ThrowSystemError(errno);
  }
  if (!S_ISDIR(status.st_mode)) return std::nullopt;
  return FolderId{status.st_dev, status.st_ino};
}

bool IsRefusedName(std::string_view name) {
  return name.size() > NAME_MAX || HasBadNameChars(name) || name == "." || name == "..";
}

bool IsAbsorbedFailure(const std::system_error& failure) {
  return failure.code() == std::errc::permission_denied ||
         failure.code() == std::errc::no_such_file_or_directory;
}

class FolderWalk {
 public:
  FolderWalk(YieldHook& yield, const ErrorReporter& reporter)
      : yield_(yield), trap_(kFolderWalkLocation, reporter) {}

  // The queue's own folders count as met, so a link back to one is not followed.
  void ClaimEntries(const std::vector<std::string>& queue) {
    for (const std::string& entry : queue) {
      struct stat status {};
      if (stat(entry.c_str(), &status) == 0) claimed_.insert({status.st_dev, status.st_ino});
    }
  }

  // Returns how many folders it appended to the queue.
  std::size_t Extend(std::vector<std::string>& queue, bool recursive) {
    std::vector<std::string> found;
    // From the first enumeration on, failures are absorbed instead of reported.
    bool enumerating = false;
    std::size_t i = 0;
    while (i < queue.size()) {
      const std::string entry = queue[i++];
      if (!FolderExists(entry) || entry.size() >= PATH_MAX) continue;
      yield_.Yield();
      try {
        const bool walkable = enumerating
                                  ? IsWalkable(entry)
                                  : trap_.Test(kStepTestEntry, [&] { return IsWalkable(entry); });
        if (!walkable) continue;
        enumerating = true;
        EnumerateSubfolders(entry, found);
      } catch (const std::system_error& failure) {
        const auto first_equal = std::find(queue.begin(), queue.end(), entry);
        if (IsAbsorbedFailure(failure) && first_equal != queue.end()) {
          queue.erase(first_equal);
          --i;
        }
      }
    }

    const std::size_t deeper = recursive && !found.empty() ? Extend(found, true) : 0;

    // The deeper folders passed the inner call's test just now. Testing them again at
    // every level above would cost a deep tree time cubic in its depth.
    const std::size_t tested_here = found.size() - deeper;
    std::size_t appended = 0;
    for (std::size_t f = 0; f < found.size(); ++f) {
      std::string& folder = found[f];
      if (f < tested_here && !FolderExists(folder)) continue;
      yield_.Yield();
      if (f >= tested_here || trap_.Test(kStepTestFound, [&] { return IsWalkable(folder); })) {
        queue.push_back(std::move(folder));
        ++appended;
      }
    }
    return appended;
  }

 private:
  bool IsWalkable(const std::string& folder) const {
    const std::uint32_t word = AttributeWord(folder);
    return (word != kHiddenSystemFolder && word != kHiddenSystemLink) || IsFileSystemRoot(folder);
  }

  bool IsFileSystemRoot(const std::string& folder) const {
    return StatFolderId(folder) == StatFolderId("/");
  }

  void EnumerateSubfolders(const std::string& folder, std::vector<std::string>& found) {
    DirectoryStream stream(folder);
    while (const dirent* entry = stream.Next()) {
      const std::optional<FolderId> id = SubfolderId(stream.fd(), *entry);
      if (!id) continue;
      const std::string name = entry->d_name;
      yield_.Yield();
      if (IsRefusedName(name) || !claimed_.insert(*id).second) continue;
      found.push_back(folder + name + "/");
    }
  }

  YieldHook& yield_;
  Trap trap_;
  std::set<FolderId> claimed_;
};

}  // namespace

void GetSubDirectories2016(std::vector<std::string>& queue, bool recursive, YieldHook& yield,
                           const ErrorReporter& reporter) {
  FolderWalk walk(yield, reporter);
  walk.ClaimEntries(queue);
  walk.Extend(queue, recursive);
}

}  // namespace quendry
