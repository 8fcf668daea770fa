#pragma once

#include <string>

namespace quendry {

// Whether a file open only by descriptor (an unnamed one, or one opened as a path) can be
// given a name: through /proc, where the direct link is refused.
bool CanNameUnnamedFiles();

// Gives the file open at `fd` the name `name` in the folder `folder_fd`. Linking the
// descriptor itself skips the look-up through /proc but needs a privilege most users lack;
// once refused, only /proc is used. Returns an errno value or 0.
int LinkDescriptor(int fd, int folder_fd, const std::string& name);

}  // namespace quendry
