#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quendry {

// A moment a file's status gives, to the nanosecond.
struct FileTime {
  std::int64_t seconds = 0;
  std::int64_t nanoseconds = 0;
  bool operator==(const FileTime&) const = default;
};

// What a run's journal knows of one file a result replaced: where the old file is kept, the
// result that took its name (to know it again before putting the old file back) and the old
// file's access (for a kept copy, which cannot carry all of it).
struct JournalRecord {
  // kFarLink: a link in the run's folder on the old file's own file system (see
  // far_run_folder.h).
  enum class Kept { kLink, kCopy, kFarLink };
  Kept kept = Kept::kLink;
  std::string kept_name;  // the old file's name in the run's folder; its absolute path if far
  dev_t new_device = 0;
  ino_t new_inode = 0;
  std::uint64_t new_size = 0;
  FileTime new_modified;
  dev_t old_device = 0;
  ino_t old_inode = 0;
  mode_t old_mode = 0;
  uid_t old_owner = 0;
  gid_t old_group = 0;
  std::uint64_t old_size = 0;
  FileTime old_modified;
  std::string path;  // absolute, any bytes
};

// One line, ended by '\n': fields parted by spaces, the paths with every byte that is not
// printable ASCII (and '%') written as %XX.
std::string FormatJournalRecord(const JournalRecord& record);

// A line without its '\n'; nothing for a line that is not a record.
std::optional<JournalRecord> ParseJournalRecord(std::string_view line);

// Any bytes as one word of printable ASCII, and back (nothing when `word` is no such form).
std::string EscapeJournalText(std::string_view text);
std::optional<std::string> UnescapeJournalText(std::string_view word);

}  // namespace quendry
