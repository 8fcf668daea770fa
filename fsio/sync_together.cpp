#include "fsio/sync_together.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>

#include "fsio/commit_watch.h"

namespace quendry {

std::vector<int> SyncTogether(const std::vector<int>& descriptors) {
  std::vector<int> errors(descriptors.size(), 0);
  // One sync per file system: one commit of its journal, one flush of its device's cache,
  // where a sync per file would make each.
  std::map<dev_t, std::vector<std::size_t>> by_device;
  for (std::size_t i = 0; i < descriptors.size(); ++i) {
    struct stat status {};
    if (fstat(descriptors[i], &status) != 0) {
      errors[i] = errno;
      continue;
    }
    by_device[status.st_dev].push_back(i);
  }
  for (const auto& [device, files] : by_device) {
    const int error = syncfs(descriptors[files.front()]) == 0 ? 0 : errno;
    for (const std::size_t i : files) {
      errors[i] = error;
      if (error != 0) continue;
      if (CommitWatch* watch = CommitWatcher()) watch->Synced(descriptors[i]);
    }
  }
  return errors;
}

}  // namespace quendry
