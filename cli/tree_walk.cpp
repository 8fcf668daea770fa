#include "cli/tree_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <utility>

#include "cli/long_path.h"
#include "filelist/wildcard.h"

namespace quendry {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};
using OpenDir = std::unique_ptr<DIR, DirCloser>;

class TreeWalk {
 public:
  TreeWalk(std::string_view pattern, YieldHook& yield, TreeVisitor& visitor)
      : pattern_(pattern), yield_(yield), visitor_(visitor) {}

  void Run(std::string root) {
    struct stat status {};
    if (stat(root.c_str(), &status) == 0) claimed_.insert({status.st_dev, status.st_ino});
    pending_.push_back({std::move(root), kNoParent});
    while (!pending_.empty()) {
      const Pending folder = std::move(pending_.front());
      pending_.pop_front();
      List(folder);
    }
  }

 private:
  // Opens a folder from the one listed last when it lies just below it: a deep tree then
  // costs no walk down its whole path for each folder.
  OpenDir Open(const std::string& folder) {
    const std::size_t slash = folder.rfind('/');
    int fd = -1;
    if (last_ && slash != std::string::npos && folder.compare(0, slash, last_path_) == 0 &&
        slash == last_path_.size()) {
      fd = openat(dirfd(last_.get()), folder.c_str() + slash + 1, kFolderFlags);
    }
    // Short of descriptors, the last folder's one is given back first.
    if (fd < 0) {
      last_.reset();
      fd = OpenLongPath(folder, kFolderFlags).Release();
    }
    if (fd < 0) return nullptr;
    DIR* dir = fdopendir(fd);
    if (dir == nullptr) close(fd);
    return OpenDir(dir);
  }

  // A folder still to list, and the number of the folder it was found in.
  struct Pending {
    std::string path;
    std::size_t parent;
  };
  static constexpr std::size_t kNoParent = SIZE_MAX;

  void List(const Pending& pending) {
    yield_.Yield();
    const std::string& folder = pending.path;
    OpenDir dir = Open(folder);
    if (!dir) {
      visitor_.Failed(folder, errno);
      return;
    }
    if (pending.parent != kNoParent) {
      visitor_.Entered(pending.parent, std::string_view(folder).substr(folder.rfind('/') + 1));
    }
    const std::size_t number = entered_++;
    const int fd = dirfd(dir.get());
    const std::string prefix = folder.ends_with('/') ? folder : folder + "/";
    for (;;) {
      errno = 0;
      const dirent* entry = readdir(dir.get());
      if (entry == nullptr) {
        if (errno != 0) visitor_.Failed(folder, errno);
        break;
      }
      yield_.Yield();
      Examine(fd, prefix, number, *entry);
    }
    last_ = std::move(dir);
    last_path_ = folder;
  }

  void Examine(int fd, const std::string& prefix, std::size_t number, const dirent& entry) {
    const std::string_view name = entry.d_name;
    if (name == "." || name == "..") return;
    const unsigned char type = entry.d_type;
    const bool may_be_file = type == DT_REG || type == DT_LNK || type == DT_UNKNOWN;
    const bool matches = pattern_.empty() || MatchesWildcard(name, pattern_);
    if (type != DT_DIR && !(may_be_file && (matches || type != DT_REG))) return;
    struct stat status {};
    if (fstatat(fd, entry.d_name, &status, 0) != 0) {
      const int error_number = errno;
      // Gone since the folder was read: nothing left out. A link that leads nowhere is
      // something that could not be followed.
      if (error_number == ENOENT && fstatat(fd, entry.d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return;
      }
      visitor_.Failed(prefix + entry.d_name, error_number);
      return;
    }
    if (S_ISDIR(status.st_mode)) {
      if (claimed_.insert({status.st_dev, status.st_ino}).second) {
        pending_.push_back({prefix + entry.d_name, number});
      }
    } else if (S_ISREG(status.st_mode) && matches) {
      visitor_.Found(name, status.st_dev, status.st_ino);
    }
  }

  const std::string_view pattern_;
  YieldHook& yield_;
  TreeVisitor& visitor_;
  std::set<std::pair<dev_t, ino_t>> claimed_;  // folders met so far
  std::deque<Pending> pending_;                // breadth first
  std::size_t entered_ = 0;
  OpenDir last_;
  std::string last_path_;
};

}  // namespace

void WalkTree(const std::string& root, std::string_view pattern, YieldHook& yield,
              TreeVisitor& visitor) {
  TreeWalk(pattern, yield, visitor).Run(root);
}

}  // namespace quendry
