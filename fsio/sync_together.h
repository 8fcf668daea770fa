#pragma once

#include <vector>

namespace quendry {

// Makes the bytes of many files durable at once, by one sync of each file system they are
// on (which also writes whatever else is waiting there). Returns, for each descriptor, an
// errno value or 0; a file system that fails its sync fails every file on it.
std::vector<int> SyncTogether(const std::vector<int>& descriptors);

}  // namespace quendry
