#pragma once

#include <string>

namespace quendry {

// The path through which the kernel reaches the file of one of our descriptors, for the
// calls that take no descriptor (and for descriptors opened only as a path).
inline std::string DescriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace quendry
