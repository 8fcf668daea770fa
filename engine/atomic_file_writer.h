#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quendry {

// Replaces one file by new contents all at once: the bytes go to a temporary file
// beside the target (created by the first Write; unnamed where the target is new), which
// Commit names as the target or renames over it. Until
// then, and after any failure, the target is as it was and no temporary file remains.
// A symbolic link target is followed: the file it names is replaced. Failures throw
// FileError (write stage).
class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(std::string target_path);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // Refuses a target that is read-only or not a regular file before creating anything.
  void Write(const char* data, std::size_t size);

  // True once a Write created the temporary file.
  bool started() const { return fd_ >= 0; }

  // Puts the written bytes in place of the target. Without a Write, does nothing.
  void Commit();

  // Drops everything written so far; the next Write starts afresh.
  void Abandon();

  // Cuts what was written back to its first `size` bytes; later writes follow them.
  void CutBackTo(std::uint64_t size);

 private:
  void Start();
  // Gives the unnamed temporary file the target's name, or a temporary name when the
  // target has appeared since; returns an errno value or 0.
  int NameUnnamed(bool& in_place);

  std::string target_path_;
  std::string resolved_path_;
  std::string temp_path_;  // empty while the temporary file has no name
  int fd_ = -1;
  bool target_exists_ = false;
};

}  // namespace quendry
