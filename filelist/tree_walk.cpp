#include "filelist/tree_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <utility>

#include "filelist/git_ignores.h"
#include "filelist/name_filter.h"
#include "fsio/far_run_folder.h"
#include "fsio/file_place.h"
#include "fsio/long_path.h"
#include "fsio/unique_fd.h"

namespace quendry {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// Never walked: their files belong to the tool that keeps them.
constexpr std::string_view kVersionControlFolders[] = {".git", ".hg",    ".svn",
                                                       ".bzr", "_darcs", "CVS"};

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};
using OpenDir = std::unique_ptr<DIR, DirCloser>;

bool IsVersionControl(std::string_view name, unsigned char type) {
  // A ".git" file leads to a repository kept elsewhere.
  if (name == ".git") return true;
  return type == DT_DIR &&
         std::find(std::begin(kVersionControlFolders), std::end(kVersionControlFolders), name) !=
             std::end(kVersionControlFolders);
}

// A link found where a folder was: ELOOP or ENOTDIR from an open that follows no link.
bool IsLinkNow(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

// A mode's file type in the terms readdir gives it.
unsigned char EntryType(mode_t mode) { return static_cast<unsigned char>(IFTODT(mode)); }

std::optional<SkipReason> ReasonFor(unsigned char type) {
  switch (type) {
    case DT_LNK:
      return SkipReason::kLink;
    case DT_FIFO:
      return SkipReason::kFifo;
    case DT_SOCK:
      return SkipReason::kSocket;
    case DT_CHR:
    case DT_BLK:
      return SkipReason::kDevice;
    default:
      return std::nullopt;
  }
}

class TreeWalk {
 public:
  TreeWalk(const std::string& root, const WalkRules& rules, YieldHook& yield, TreeVisitor& visitor)
      : rules_(rules),
        filter_(rules),
        yield_(yield),
        visitor_(visitor),
        root_prefix_(root.ends_with('/') ? root : root + "/"),
        claimed_(rules.left_alone.begin(), rules.left_alone.end()) {}

  void Run(std::string root) {
    struct stat status {};
    if (stat(root.c_str(), &status) == 0) claimed_.insert({status.st_dev, status.st_ino});
    IgnoreChain ignores = rules_.git_ignore ? GitIgnores::ForRoot(root, root_prefix_) : nullptr;
    pending_.push_back({std::move(root), kNoParent, std::move(ignores)});
    while (!pending_.empty()) {
      const Pending folder = std::move(pending_.front());
      pending_.pop_front();
      List(folder);
    }
  }

 private:
  // A folder still to list, the number of the folder it was found in, and the git ignore
  // rules in force there.
  struct Pending {
    std::string path;
    std::size_t parent;
    IgnoreChain ignores;
  };
  static constexpr std::size_t kNoParent = SIZE_MAX;

  // Opens a folder from the one listed last when it lies just below it: a deep tree then
  // costs no walk down its whole path for each folder.
  OpenDir Open(const Pending& pending) {
    const std::string& folder = pending.path;
    const bool is_root = pending.parent == kNoParent;
    const int flags = kFolderFlags | (is_root || rules_.follow_links ? 0 : O_NOFOLLOW);
    const std::size_t slash = folder.rfind('/');
    int fd = -1;
    bool from_last = false;
    if (last_ && slash != std::string::npos && folder.compare(0, slash, last_path_) == 0 &&
        slash == last_path_.size()) {
      from_last = true;
      fd = openat(dirfd(last_.get()), folder.c_str() + slash + 1, flags);
    }
    // Short of descriptors, the last folder's one is given back first.
    if (fd < 0 && (!from_last || errno == EMFILE || errno == ENFILE)) {
      last_.reset();
      fd = is_root || rules_.follow_links ? OpenLongPath(folder, flags).Release()
                                          : OpenBelowRoot(folder);
    }
    if (fd < 0) return nullptr;
    DIR* dir = fdopendir(fd);
    if (dir == nullptr) close(fd);
    return OpenDir(dir);
  }

  // Opens a folder below the root one name at a time, following no link.
  int OpenBelowRoot(const std::string& folder) {
    if (!root_.valid()) root_ = OpenLongPath(root_prefix_, O_PATH | O_DIRECTORY | O_CLOEXEC);
    UniqueFd held;
    int at = root_.get();
    for (std::size_t start = root_prefix_.size(); at >= 0;) {
      const std::size_t slash = folder.find('/', start);
      const bool last = slash == std::string::npos;
      const std::string name = folder.substr(start, last ? std::string::npos : slash - start);
      const int flags = last ? kFolderFlags : O_PATH | O_DIRECTORY | O_CLOEXEC;
      held = UniqueFd(openat(at, name.c_str(), flags | O_NOFOLLOW));
      if (last) break;
      at = held.get();
      start = slash + 1;
    }
    return held.Release();
  }

  void List(const Pending& pending) {
    yield_.Yield();
    const std::string& folder = pending.path;
    OpenDir dir = Open(pending);
    if (!dir) {
      const int error_number = errno;
      if ((error_number == ELOOP || error_number == ENOTDIR) && IsLinkNow(folder)) {
        visitor_.Skipped(folder, SkipReason::kLink);
      } else {
        visitor_.Failed(folder, error_number);
      }
      return;
    }
    const bool is_root = pending.parent == kNoParent;
    if (!is_root) {
      visitor_.Entered(pending.parent, std::string_view(folder).substr(folder.rfind('/') + 1));
    }
    const std::size_t number = entered_++;
    const int fd = dirfd(dir.get());
    const std::string prefix = folder.ends_with('/') ? folder : folder + "/";
    const IgnoreChain ignores =
        rules_.git_ignore ? GitIgnores::ForFolder(pending.ignores, fd, prefix, is_root) : nullptr;
    for (;;) {
      errno = 0;
      const dirent* entry = readdir(dir.get());
      if (entry == nullptr) {
        if (errno != 0) visitor_.Failed(folder, errno);
        break;
      }
      yield_.Yield();
      Examine(fd, prefix, number, ignores, *entry);
    }
    last_ = std::move(dir);
    last_path_ = folder;
  }

  void Examine(int fd, const std::string& prefix, std::size_t number, const IgnoreChain& ignores,
               const dirent& entry) {
    const std::string_view name = entry.d_name;
    if (name == "." || name == "..") return;
    if (name.front() == '.' && !rules_.hidden) return;
    path_.assign(prefix).append(name);
    unsigned char type = entry.d_type;
    struct stat status {};
    bool have_status = false;
    if (type == DT_UNKNOWN) {
      if (!Stat(fd, entry.d_name, AT_SYMLINK_NOFOLLOW, status)) return;
      type = EntryType(status.st_mode);
      have_status = true;
    }
    if (IsVersionControl(name, type)) return;
    // Old files a run on this file system keeps for undo.
    if (type == DT_DIR && name == kFarRunsName) return;
    const char* relative = path_.c_str() + root_prefix_.size();
    const char* entry_name = path_.c_str() + prefix.size();
    if (ignores && IsIgnored(ignores.get(), path_, prefix.size(), type == DT_DIR)) return;
    if (filter_.Excludes(relative, entry_name)) return;
    if (type == DT_LNK) {
      if (!rules_.follow_links) {
        visitor_.Skipped(path_, SkipReason::kLink);
        return;
      }
      struct stat link {};
      if (!Stat(fd, entry.d_name, AT_SYMLINK_NOFOLLOW, link) ||
          !Stat(fd, entry.d_name, 0, status)) {
        return;
      }
      if (!MayFollowLink(link, status)) {
        visitor_.Skipped(path_, SkipReason::kLink);
        return;
      }
      type = EntryType(status.st_mode);
      have_status = true;
    }
    if (type != DT_DIR && !filter_.Includes(relative, entry_name)) return;
    if (const std::optional<SkipReason> reason = ReasonFor(type)) {
      visitor_.Skipped(path_, *reason);
      return;
    }
    if (type != DT_DIR && type != DT_REG) return;
    // Without a link followed, what changed into a link meanwhile is not followed now.
    const int follow = rules_.follow_links ? 0 : AT_SYMLINK_NOFOLLOW;
    if (!have_status && !Stat(fd, entry.d_name, follow, status)) return;
    if (S_ISDIR(status.st_mode)) {
      if (claimed_.insert({status.st_dev, status.st_ino}).second) {
        pending_.push_back({path_, number, ignores});
      }
    } else if (S_ISREG(status.st_mode)) {
      visitor_.Found(name, status.st_dev, status.st_ino);
    } else if (S_ISLNK(status.st_mode)) {
      visitor_.Skipped(path_, SkipReason::kLink);
    }
  }

  // Stats the entry at path_ found in the folder `fd`. False when it is gone since the
  // folder was read (nothing left out), when it is a link that leads nowhere (skipped), or
  // when it cannot be examined (a failure).
  bool Stat(int fd, const char* name, int flags, struct stat& status) {
    if (fstatat(fd, name, &status, flags) == 0) return true;
    const int error_number = errno;
    struct stat link {};
    const bool is_link = flags == 0 && fstatat(fd, name, &link, AT_SYMLINK_NOFOLLOW) == 0;
    if (is_link && (error_number == ENOENT || error_number == ELOOP || error_number == ENOTDIR)) {
      visitor_.Skipped(path_, SkipReason::kLink);
    } else if (error_number != ENOENT) {
      visitor_.Failed(path_, error_number);
    }
    return false;
  }

  const WalkRules& rules_;
  const NameFilter filter_;
  YieldHook& yield_;
  TreeVisitor& visitor_;
  const std::string root_prefix_;              // how the paths of the root's entries start
  std::set<std::pair<dev_t, ino_t>> claimed_;  // folders met so far, and those left alone
  std::deque<Pending> pending_;                // breadth first
  std::size_t entered_ = 0;
  UniqueFd root_;  // opened once a folder below it is
  OpenDir last_;
  std::string last_path_;
  std::string path_;  // of the entry examined
};

}  // namespace

void WalkTree(const std::string& root, const WalkRules& rules, YieldHook& yield,
              TreeVisitor& visitor) {
  TreeWalk(root, rules, yield, visitor).Run(root);
}

}  // namespace quendry
