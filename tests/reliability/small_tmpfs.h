#pragma once

#include <sys/mount.h>
#include <unistd.h>

#include <string>

namespace quendry {

// A small file system (256 KiB unless told) mounted over a folder while it lives, when the
// system lets us.
class SmallTmpfs {
 public:
  explicit SmallTmpfs(const std::string& folder, const std::string& size = "256k")
      : folder_(folder) {
    const std::string options = "size=" + size;
    mounted_ = geteuid() == 0 && mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~SmallTmpfs() {
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
  }
  SmallTmpfs(const SmallTmpfs&) = delete;
  SmallTmpfs& operator=(const SmallTmpfs&) = delete;
  bool mounted() const { return mounted_; }

 private:
  std::string folder_;
  bool mounted_;
};

}  // namespace quendry
