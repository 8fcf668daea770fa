/*
 * Puts back the files a recorded run replaced, reading its journal records newest first. For each
 * record, Restore compares what is now at the path with the run's result and with the old file,
 * then opens the kept old file and checks that it is unchanged. A file kept as a copy is rewritten
 * through AtomicFileWriter; otherwise it is linked back under a temporary name that is renamed
 * over the path. Outcomes and failures are counted and passed to note, and the file systems of
 * linked-back files are synced once at the end.
 */
#include "fsio/undo_run.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <utility>
#include <vector>

#include "base/cancelled.h"
#include "base/file_error.h"
#include "fsio/atomic_file_writer.h"
#include "fsio/far_run_folder.h"
#include "fsio/file_copy.h"
#include "fsio/file_place.h"
#include "fsio/output_target.h"
#include "fsio/run_history.h"
#include "fsio/runs_folder.h"
#include "fsio/sync_together.h"
#include "fsio/temporary_name.h"

namespace quendry {
namespace {

// Temporary names tried before LinkBack gives up with EEXIST.
constexpr int kMaxNameAttempts = 100;

enum class Outcome { kRestored, kAsItWas, kLeft };

[[noreturn]] void Fail(const std::string& reason, int error_number = 0) {
  throw FileError(FileError::Stage::kWrite, reason, error_number);
}

[[noreturn]] void FailErrno(int error_number) {
  throw FileError::FromErrno(FileError::Stage::kWrite, error_number);
}

bool SameTime(const struct timespec& time, const FileTime& recorded) {
  return time.tv_sec == recorded.seconds && time.tv_nsec == recorded.nanoseconds;
}

// The file at the path is still the run's result only when its device, inode, size and
// modification time all match the record.
bool IsRunResult(const struct stat& status, const JournalRecord& record) {
  return S_ISREG(status.st_mode) && status.st_dev == record.new_device &&
         status.st_ino == record.new_inode &&
         static_cast<std::uint64_t>(status.st_size) == record.new_size &&
         SameTime(status.st_mtim, record.new_modified);
}

// Where the kept file is: a folder and a name there.
struct KeptPlace {
  UniqueFd far_folder;  // for a file kept on its own file system
  int folder = -1;
  std::string name;
};

KeptPlace KeptPlaceOf(int run_folder, const JournalRecord& record) {
  KeptPlace place;
  // Only a far link stores a folder path along with its name in kept_name; the other kinds are
  // named within the run folder.
  if (record.kept != JournalRecord::Kept::kFarLink) {
    place.folder = run_folder;
    place.name = record.kept_name;
    return place;
  }
  const std::size_t slash = record.kept_name.rfind('/');
  place.far_folder = OpenFarRunFolder(record.kept_name.substr(0, slash));
  if (!place.far_folder.valid()) {
    Fail(std::string("the folder of the kept old file cannot be opened: ") + strerror(errno));
  }
  place.folder = place.far_folder.get();
  place.name = record.kept_name.substr(slash + 1);
  return place;
}

// The kept file, checked to be what the run kept: a link shares its inode with any link of
// the user's own, through which it may have been written since.
UniqueFd OpenKeptFile(const KeptPlace& place, const JournalRecord& record, struct stat& status) {
  UniqueFd kept(
      openat(place.folder, place.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!kept.valid()) Fail(std::string("the kept old file cannot be opened: ") + strerror(errno));
  if (fstat(kept.get(), &status) != 0) FailErrno(errno);
  const bool whole =
      S_ISREG(status.st_mode) && static_cast<std::uint64_t>(status.st_size) == record.old_size;
  // A copy has its own inode, so only its type and size are checked; a link must also still be the
  // old inode, with its recorded modification time.
  const bool same = record.kept == JournalRecord::Kept::kCopy ||
                    (status.st_dev == record.old_device && status.st_ino == record.old_inode &&
                     SameTime(status.st_mtim, record.old_modified));
  if (!whole || !same) Fail("the kept old file was changed since the run; left as it is");
  return kept;
}

// The old file itself back under its name, by a link in its folder renamed over the name.
void LinkBack(const KeptPlace& kept, const OutputTarget& target) {
  const int folder = target.folder.get();
  for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
    const std::string temporary = TemporaryName();
    // A link failing with EEXIST means the random name was taken, so another name is tried; rename
    // then puts the old file in place over the name in one step.
    if (linkat(kept.folder, kept.name.c_str(), folder, temporary.c_str(), 0) != 0) {
      if (errno == EEXIST) continue;
      FailErrno(errno);
    }
    if (renameat(folder, temporary.c_str(), folder, target.name.c_str()) == 0) return;
    const int error_number = errno;
    // The temporary link is removed so that a failed rename leaves nothing extra in the folder.
    unlinkat(folder, temporary.c_str(), 0);
    FailErrno(error_number);
  }
  FailErrno(EEXIST);
}

// A copy of the kept file written as a run writes a result, then given the old file's
// access from its record.
void CopyBack(int kept, const JournalRecord& record, FilePlace place, RunJournal* journal) {
  AtomicFileWriter writer(std::move(place), record.path, record.old_mode, 0777);
  writer.JournalReplacedFile(journal);
  writer.Start();
  if (const int error_number = CopyFileInto(kept, writer.descriptor())) {
    writer.Abandon();
    FailErrno(error_number);
  }
  writer.Prepare(nullptr);
  const int fd = writer.descriptor();
  // Another owner is given back only where the system allows it (to root).
  if (fchown(fd, record.old_owner, record.old_group) != 0) fchown(fd, -1, record.old_group);
  // The access time is left alone and the modification time is set back to the recorded one.
  const struct timespec times[2] = {{0, UTIME_OMIT},
                                    {record.old_modified.seconds, record.old_modified.nanoseconds}};
  if (fchmod(fd, record.old_mode & 07777) != 0 || futimens(fd, times) != 0) {
    const int error_number = errno;
    writer.Abandon();
    FailErrno(error_number);
  }
  writer.Place(false);
}

Outcome Restore(int run_folder, const JournalRecord& record, bool force, RunJournal* journal,
                std::string& why, std::map<dev_t, UniqueFd>& touched) {
  FilePlace place = PlaceOf(record.path, FileError::Stage::kWrite);
  struct stat now {};
  const bool exists =
      fstatat(place.folder.get(), place.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0;
  if (!exists && errno != ENOENT) FailErrno(errno);
  // The path already holds the old inode, so nothing is done.
  if (exists && now.st_dev == record.old_device && now.st_ino == record.old_inode) {
    return Outcome::kAsItWas;
  }
  // Without force, only the run's own result is replaced; with force, a changed or missing file is
  // replaced too, though nothing that is not a regular file.
  if (!force && !(exists && IsRunResult(now, record))) {
    why = exists ? "changed since the run; left as it is (--force puts the old file back)"
                 : "gone since the run; left so (--force puts the old file back)";
    return Outcome::kLeft;
  }
  if (exists && !S_ISREG(now.st_mode)) Fail("no longer a regular file; left as it is");
  struct stat kept_status {};
  const KeptPlace kept_place = KeptPlaceOf(run_folder, record);
  UniqueFd kept = OpenKeptFile(kept_place, record, kept_status);
  OutputTarget target = TargetAt(place);
  if (exists) LookUpTarget(target);
  if (record.kept == JournalRecord::Kept::kCopy) {
    CopyBack(kept.get(), record, std::move(place), journal);
    return Outcome::kRestored;
  }
  // The file about to be replaced is kept in the new journal first, so this undo can itself be
  // undone; for a copy, the writer keeps it instead.
  if (journal != nullptr && target.exists()) {
    if (const int error_number = journal->Keep(target, kept_status, record.path)) {
      Fail(std::string("not put back: the file there could not be kept for undo: ") +
               strerror(error_number),
           error_number);
    }
  }
  LinkBack(kept_place, target);
  // A file of each file system, for its sync (a folder open as a path gives none).
  if (touched.find(kept_status.st_dev) == touched.end()) {
    touched.emplace(kept_status.st_dev, std::move(kept));
  }
  return Outcome::kRestored;
}

}  // namespace

UniqueFd OpenRunForUndo(int runs_folder, const std::string& id) {
  UniqueFd run = OpenPrivateFolder(runs_folder, id);
  if (!run.valid()) {
    const char* reason = errno == EPERM ? "not a private folder of this user" : strerror(errno);
    throw FileError(FileError::Stage::kRead, "run " + id + ": " + reason, errno);
  }
  // Shared: a run in progress holds it alone, and no pruning removes it while held.
  if (flock(run.get(), LOCK_SH | LOCK_NB) != 0) {
    throw FileError(FileError::Stage::kRead, "run " + id + " is still in progress", errno);
  }
  return run;
}

UndoCounts UndoRun(int run_folder, bool force, RunJournal* journal,
                   const std::function<void(const std::string& path, const std::string& why)>& note,
                   std::stop_token stop) {
  UndoCounts counts;
  std::map<dev_t, UniqueFd> touched;
  try {
    // Newest first matters when a run replaced the same path twice: the older record is handled
    // last, so that run's earliest old file is the one put back in the end.
    VisitRunRecords(run_folder, RecordOrder::kLastFirst, [&](const JournalRecord& record) {
      // Records already handled stay restored; the walk stops and counts.stopped is set.
      if (stop.stop_requested()) throw Cancelled();
      std::string why;
      try {
        switch (Restore(run_folder, record, force, journal, why, touched)) {
          case Outcome::kRestored:
            ++counts.restored;
            break;
          case Outcome::kAsItWas:
            ++counts.as_it_was;
            break;
          case Outcome::kLeft:
            ++counts.left;
            note(record.path, why);
            break;
        }
      } catch (const FileError& failure) {
        ++counts.failed;
        note(record.path, failure.what());
      }
    });
  } catch (const Cancelled&) {
    counts.stopped = true;
  }
  // The names moved back outlive a crash, as a run's do.
  std::vector<int> files;
  for (const auto& [device, file] : touched) files.push_back(file.get());
  SyncTogether(files);
  return counts;
}

}  // namespace quendry
