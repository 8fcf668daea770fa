#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "fsio/file_place.h"
#include "fsio/output_target.h"
#include "fsio/result_writer.h"
#include "fsio/run_journal.h"
#include "fsio/target_guard.h"

namespace quendry {

// Replaces one file by new contents all at once: the bytes go to an unnamed temporary
// file, private to this user, beside the target (a named one where the file system has
// no unnamed files). Commit gives it its final access and names it as the target, or
// renames it over an existing target. Until then, and after any failure, the target is as
// it was and no temporary file remains. A replaced target keeps its owner, group and
// extended attributes, and its mode less every permission bit the source of the result
// lacks; a symbolic link as the target is followed only when it is the user's own (see
// OutputTarget). Failures throw FileError (write stage).
// An unnamed file is named as the target only while no file holds that name; the target
// is looked at (and refused, or its access kept) only when one does.
class AtomicFileWriter final : public ResultWriter {
 public:
  // new_file_mode: the permission bits a target that does not exist yet gets.
  // source_mode: the permission bits of what the result comes from, none of which a
  // replaced target gains.
  // The target's folder is opened from its path at the first Start.
  AtomicFileWriter(std::string target_path, mode_t new_file_mode, mode_t source_mode = 0777);
  // The target at a place found beforehand; target_path only names it to the guard.
  AtomicFileWriter(FilePlace target, std::string target_path, mode_t new_file_mode,
                   mode_t source_mode);
  ~AtomicFileWriter() override;
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // Creates the temporary file unless a Write already did, so that a Commit without any
  // Write empties the target. Where the temporary file gets a name, refuses a target that
  // may not be replaced before creating it.
  void Start() override;

  // Starts when needed.
  void Write(const char* data, std::size_t size) override;

  // True once the temporary file was created.
  bool started() const override { return fd_ >= 0; }

  // Puts the written bytes in place of the target, asking the guard first when that
  // replaces an existing file. Without a Start, does nothing. The same as Prepare, then
  // Place with the bytes not yet synced.
  void Commit(TargetGuard* guard = nullptr);

  // Commit in two steps, so that the syncs of many results can be made together. Prepare
  // looks at the target: a new one is named at once; an existing one is put to the guard
  // and its access given to the result, which then awaits Place. Place makes the bytes
  // durable unless `synced` says that was done since Prepare, and renames them over the
  // target. Each throws as Commit does, leaving the target as it was; after a failure the
  // writer is done. Without a Start, both do nothing.
  void Prepare(TargetGuard* guard);
  void Place(bool synced);
  // After Prepare, while the result awaits Place: whether it is to replace an existing
  // file, which one (device and inode), and the descriptor of its bytes, to sync.
  bool ReplacesFile() const { return fd_ >= 0 && target_.exists(); }
  std::pair<dev_t, ino_t> ReplacedFile() const {
    return {target_.status.st_dev, target_.status.st_ino};
  }
  int descriptor() const { return fd_; }

  // Drops everything written so far; the next Write starts afresh.
  void Abandon() override;

  // Cuts what was written back to its first `size` bytes; later writes follow them.
  void CutBackTo(std::uint64_t size) override;

  // Before the result replaces an existing file, that file is kept beside it under its name
  // with `suffix` added (a hard link: the old file itself, its access and all); a file of
  // that name already there is replaced, unless the guard refuses it (or it is a folder).
  // An empty suffix keeps nothing.
  void BackUpReplacedFile(std::string suffix) { backup_suffix_ = std::move(suffix); }

  // Before the result replaces an existing file, that file is kept in the run's journal
  // (none: nothing is kept). A file the journal must keep and cannot is not replaced.
  void JournalReplacedFile(RunJournal* journal) { journal_ = journal; }

  // After a Commit: what of the replaced target's access could not be kept, or "".
  const std::string& warning() const { return warning_; }

 private:
  // Names a new target as the result, or asks the guard about the replacement and gives
  // the result the target's access. Returns an errno value or 0.
  int NameOrKeepAccess(TargetGuard* guard);
  // Puts the backup's name to the guard. Returns an errno value or 0.
  int CheckBackupName(TargetGuard* guard) const;
  // The path of the file that is replaced: the target's, or that of the file a link of the
  // user's own there leads to.
  std::string ReplacedPath() const;
  // Links the target under the backup's name. Returns an errno value or 0.
  int KeepBackup();
  // Closes the temporary file, names it and renames it over the target unless it is named
  // as the target already; a failure (an errno value, or 0) takes every name made away.
  void Finish(int error_number);
  // Each returns an errno value or 0. EOPNOTSUPP: the file system has no unnamed files.
  int CreateUnnamedTemporary();
  int CreateNamedTemporary();
  int NameTemporary();
  // Moves the finished bytes to a new temporary file in the target's folder, with the
  // target's access, and names it there.
  int CopyToTargetFolder();

  std::string target_path_;
  mode_t new_file_mode_;
  mode_t source_mode_;
  FilePlace place_;  // the target's folder, once opened, and name
  OutputTarget target_;
  std::string temp_name_;  // empty while the temporary file has no name
  bool named_as_target_ = false;
  std::string backup_suffix_;
  RunJournal* journal_ = nullptr;
  int fd_ = -1;
  std::string warning_;
};

}  // namespace quendry
