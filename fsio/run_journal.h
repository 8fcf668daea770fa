#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "fsio/far_run_folder.h"
#include "fsio/journal_record.h"
#include "fsio/output_target.h"
#include "fsio/undo_limit.h"
#include "fsio/unique_fd.h"

namespace quendry {

// The journal of one run: each file a result replaces is kept in the run's own folder
// before the result takes its name (a hard link, so the old file itself stays; a copy where
// it is on another file system), with a record of it, so that the run can be taken back.
// The run's folder is made when the first file is kept, and is locked while the run goes
// on. Safe to use from several threads.
class RunJournal {
 public:
  // Opens the runs folder (see OpenRunsFolder) to remove the oldest runs beyond `limit`,
  // and notes what ran. The run itself keeps files up to the limit's bytes, no further. Relative
  // paths are taken from the working folder of now. `required`: a file that cannot be kept is not
  // replaced. Without a runs folder to be had the journal keeps nothing, and says why at the first
  // file it is asked to keep.
  static std::unique_ptr<RunJournal> Start(const std::string& runs_path, std::string command,
                                           const UndoLimit& limit, bool required);
  ~RunJournal();
  RunJournal(const RunJournal&) = delete;
  RunJournal& operator=(const RunJournal&) = delete;

  // Keeps the file `replaced` before the result whose status is `result` takes its name,
  // `path`. Returns 0, or an errno value when the file could not be kept and the journal is
  // required; otherwise a failure is noted for TakeNotice and the run goes on.
  int Keep(const OutputTarget& replaced, const struct stat& result, const std::string& path);

  // The first failure to keep a file, said once: "" after that, and while there was none.
  std::string TakeNotice();

  // Why no file can be kept (no runs folder to be had when the run started), or "".
  const std::string& unavailable() const { return unavailable_; }

  // The run's id; "" while it kept nothing.
  std::string id() const;

 private:
  RunJournal(std::string runs_path, std::string command, std::string working_folder,
             std::uint64_t limit_bytes, bool required);
  // Makes the run's folder and its header. Returns an errno value or 0.
  int MakeRunFolder();
  // Keeps the file at the absolute `path` by a link (in a far run folder for a file of
  // another file system), else a copy; says how and where in `record`. Returns an errno
  // value or 0.
  int KeepFile(const OutputTarget& replaced, const std::string& path, JournalRecord& record);
  // Notes the first failure (why: its reason, else the system's for error_number).
  int Failed(int error_number, const std::string& path, const std::string& why = "");
  int Unavailable(const std::string& path);

  mutable std::mutex mutex_;
  std::string runs_path_;
  std::string unavailable_;
  std::string command_;
  std::string working_folder_;
  std::uint64_t limit_bytes_;  // a run keeps no more than the whole journal may
  bool required_;
  UniqueFd run_folder_;  // locked while the run goes on
  UniqueFd records_;
  std::map<dev_t, FarRunFolder> far_;  // by file system; an invalid folder: none to be had
  std::string id_;
  std::uint64_t files_ = 0;
  std::uint64_t bytes_ = 0;
  std::string notice_;
  bool noticed_ = false;
};

}  // namespace quendry
