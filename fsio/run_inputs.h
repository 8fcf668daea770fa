#pragma once

#include <sys/types.h>

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "base/file_error.h"
#include "fsio/target_guard.h"

namespace quendry {

// The files one run reads, by device and inode, so that no entry's result replaces
// another input of the same run. An entry may still replace its own input.
// Safe to use from several threads at once. The files listed before the first look-up are
// kept as sorted inode numbers per device, 8 bytes each; only changes after it take more.
class RunInputs {
 public:
  using FileId = std::pair<dev_t, ino_t>;

  // Adds the file a listed path names, following links as reading does; a path that names
  // nothing adds nothing.
  void Add(const std::string& path);
  // Adds a file already looked at.
  void Add(const FileId& id) { Insert(id); }

  // Whether the files listed before the first look-up hold this one, or any one, more than
  // once.
  bool ListedMoreThanOnce(const FileId& id);
  bool AnyListedMoreThanOnce();

  // Guards the results of the entry that reads input_path.
  class EntryGuard final : public TargetGuard {
   public:
    // read: the file the entry read, when known; else the one input_path names when asked.
    EntryGuard(RunInputs& inputs, std::string input_path, std::optional<FileId> read = {})
        : inputs_(inputs), input_path_(std::move(input_path)), read_(read) {}
    // Throws InputTargetRefused when the target is an input of the run other than this
    // entry's own file.
    void BeforeReplacing(const std::string& output_path, const struct stat& target) override;
    // A result that replaced the entry's own file is an input of the run from now on.
    void AfterCommit(const std::string& output_path) override;

   private:
    RunInputs& inputs_;
    std::string input_path_;
    std::optional<FileId> read_;
    bool replaces_own_file_ = false;
    // The replaced file goes when this was its last name; the system may then give its
    // inode to a new file, which must not pass for an input.
    bool replaced_file_goes_ = false;
    FileId replaced_file_{};
  };

 private:
  bool Contains(const FileId& id);
  void Insert(const FileId& id);
  void Erase(const FileId& id);
  // Sorts what was listed, once; call with the mutex held.
  void Seal();
  bool Listed(const FileId& id) const;

  std::mutex mutex_;
  std::map<dev_t, std::deque<ino_t>> listed_;  // sorted once sealed
  bool sealed_ = false;
  std::set<FileId> added_;     // since sealed
  std::set<FileId> removed_;   // listed, gone since
  std::set<FileId> repeated_;  // listed more than once
};

// The refusal of a target that is another input of the same run.
class InputTargetRefused : public FileError {
 public:
  static constexpr char kReason[] = "would replace another input of this run: ";

  explicit InputTargetRefused(const std::string& other_input)
      : FileError(Stage::kWrite, kReason + other_input) {}
};

}  // namespace quendry
