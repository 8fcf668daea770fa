#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "fsio/byte_source.h"
#include "fsio/file_place.h"

namespace quendry {

// A file opened for reading from start to end. Failures throw FileError (read stage);
// anything but a regular file is refused when it is opened, and so is a symbolic link on
// the way that MayFollowLink refuses.
class InputFile final : public RereadableSource {
 public:
  explicit InputFile(const std::string& path);
  // The file at a place found beforehand.
  explicit InputFile(const FilePlace& place);
  // Takes over an open descriptor, read from its start.
  explicit InputFile(int fd);
  ~InputFile() override;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Fills as much of the buffer as the file still holds; less than size only at the end.
  std::size_t Read(char* buffer, std::size_t size) override;

  // Reads up to size bytes from offset on, leaving the reading position where it is;
  // fewer only at the end. Safe beside a Read on another thread.
  std::size_t ReadAt(std::uint64_t offset, char* buffer, std::size_t size) const;

  void Rewind() override;

  // The file's permission bits, without setuid, setgid and sticky.
  mode_t permissions() const { return permissions_; }

  // The file's device and inode.
  std::pair<dev_t, ino_t> identity() const { return {device_, inode_}; }

  // The file's size when it was opened.
  off_t size() const { return size_; }

  // True when the path, or the name in the folder, names this very file (same device and
  // inode).
  bool IsAt(const std::string& path) const;
  bool IsAt(const FilePlace& place) const;

 private:
  // at_start: the descriptor was just opened, so reading starts at the first byte anyway.
  InputFile(int fd, bool at_start);

  int fd_;
  off_t size_;  // as opened
  mode_t permissions_;
  dev_t device_;
  ino_t inode_;
  off_t position_ = 0;  // bytes read since the start
};

}  // namespace quendry
