/*
 * Names a descriptor's file in a folder: directly with AT_EMPTY_PATH, or through its /proc path
 * with AT_SYMLINK_FOLLOW.
 */
#include "fsio/link_descriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "fsio/descriptor_path.h"

namespace quendry {

bool CanNameUnnamedFiles() {
  static const bool can = access("/proc/self/fd", X_OK) == 0;
  return can;
}

int LinkDescriptor(int fd, int folder_fd, const std::string& name) {
  static std::atomic<bool> direct_allowed{true};
  if (direct_allowed.load(std::memory_order_relaxed)) {
    if (linkat(fd, "", folder_fd, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
    // Only EPERM or ENOENT turn the direct way off for every later call; other errors return
    // unchanged.
    if (errno != EPERM && errno != ENOENT) return errno;
    direct_allowed.store(false, std::memory_order_relaxed);
  }
  const std::string descriptor = DescriptorPath(fd);
  return linkat(AT_FDCWD, descriptor.c_str(), folder_fd, name.c_str(), AT_SYMLINK_FOLLOW) == 0
             ? 0
             : errno;
}

}  // namespace quendry
