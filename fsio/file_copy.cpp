/*
 * Copies a whole file. A reflink clone is tried first, then copy_file_range in pieces of up to 1
 * GiB. sendfile is used only when copy_file_range refuses the pair before any byte is copied.
 */
#include "fsio/file_copy.h"

#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/sendfile.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace quendry {
namespace {

constexpr std::size_t kCopyPiece = std::size_t{1} << 30;

// What copy_file_range says when it cannot copy between these two files at all.
bool CannotCopyInKernel(int error_number) {
  return error_number == EXDEV || error_number == EINVAL || error_number == ENOSYS ||
         error_number == EOPNOTSUPP;
}

int SendWhole(int source, int target, off_t offset) {
  for (;;) {
    const ssize_t sent = sendfile(target, source, &offset, kCopyPiece);
    if (sent == 0) return 0;
    if (sent < 0 && errno != EINTR) return errno;
  }
}

}  // namespace

int CopyFileInto(int source, int target) {
  if (ioctl(target, FICLONE, source) == 0) return 0;
  off_t offset = 0;
  for (;;) {
    const ssize_t copied = copy_file_range(source, &offset, target, nullptr, kCopyPiece, 0);
    if (copied == 0) return 0;
    if (copied > 0 || errno == EINTR) continue;
    // After bytes were copied, the error is returned instead, since SendWhole here starts again at
    // source offset 0.
    if (offset == 0 && CannotCopyInKernel(errno)) return SendWhole(source, target, 0);
    return errno;
  }
}

}  // namespace quendry
