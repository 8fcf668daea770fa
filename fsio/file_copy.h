#pragma once

namespace quendry {

// Copies the whole of the file open at `source` to the empty file open at `target`, sharing
// its blocks where the file system can (a reflink), else inside the kernel. Returns an errno
// value or 0.
int CopyFileInto(int source, int target);

}  // namespace quendry
