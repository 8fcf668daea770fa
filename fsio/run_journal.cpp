/*
 * Keeps, for one run, each file a result is about to replace, so that the run can be taken back.
 * Start prunes old runs and notes why nothing can be kept when no runs folder is to be had. The
 * first Keep makes the run's folder: locked exclusively, header written, records opened for
 * appending. Each Keep then checks the byte limit, keeps the file by a hard link in that folder, a
 * hard link in a far folder on the file's own file system, or a copy, and appends one record line.
 * Failures become a single notice, and an errno value only when the journal is required; the
 * destructor syncs the records and writes the sum.
 */
#include "fsio/run_journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <utility>

#include "base/file_error.h"
#include "fsio/far_run_folder.h"
#include "fsio/file_copy.h"
#include "fsio/journal_record.h"
#include "fsio/link_descriptor.h"
#include "fsio/run_history.h"
#include "fsio/runs_folder.h"
#include "text/message_name.h"

namespace quendry {
namespace {

constexpr mode_t kPrivateFile = 0600;

// Carries on after a partial write; returns the errno of the first failure, or 0 once every byte
// is written.
int WriteAll(int fd, const std::string& text) {
  const char* data = text.data();
  std::size_t size = text.size();
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

int WriteFile(int folder, const char* name, const std::string& text) {
  // O_TRUNC drops earlier content; O_NOFOLLOW refuses a link standing at the name.
  const UniqueFd file(
      openat(folder, name, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, kPrivateFile));
  if (!file.valid()) return errno;
  return WriteAll(file.get(), text);
}

std::string WorkingFolder() {
  std::string folder(4096, '\0');
  // Doubles the buffer on ERANGE, 4096 then 8192 and so on; any other failure gives "".
  while (getcwd(folder.data(), folder.size()) == nullptr) {
    if (errno != ERANGE) return "";
    folder.resize(folder.size() * 2);
  }
  // Drops the unused NULs after the path.
  folder.resize(std::strlen(folder.c_str()));
  return folder;
}

FileTime ModifiedTime(const struct stat& status) {
  return {status.st_mtim.tv_sec, status.st_mtim.tv_nsec};
}

// Ids sort as runs start: the time to the microsecond, then the process.
std::string RunId(std::chrono::system_clock::time_point now) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // Microseconds within the current second: 0.25 s past a whole second gives 250000.
  const auto micro = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch() %
                                                                           std::chrono::seconds(1))
                         .count();
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[64];
  // Fixed-width date, time and microsecond fields make string order follow start order; the
  // process id tells apart two runs started in the same microsecond.
  std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d-%06lld-%d", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                static_cast<long long>(micro), static_cast<int>(getpid()));
  return text;
}

std::string LocalTime(std::chrono::system_clock::time_point now) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[64];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

// A copy of the file, with its mode; the rest of its access is in its record.
int CopyReplacedFile(const OutputTarget& replaced, int folder, const std::string& name) {
  // Opened again by name and checked against the status taken at look-up, since the target's own
  // descriptor is opened only as a path.
  const UniqueFd source(openat(replaced.folder.get(), replaced.name.c_str(),
                               O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!source.valid()) return errno;
  struct stat status {};
  if (fstat(source.get(), &status) != 0) return errno;
  if (status.st_dev != replaced.status.st_dev || status.st_ino != replaced.status.st_ino) {
    return ESTALE;  // another file took its name meanwhile
  }
  UniqueFd copy(
      openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kPrivateFile));
  if (!copy.valid()) return errno;
  int error_number = CopyFileInto(source.get(), copy.get());
  // It must outlive a crash as the file it stands for would have.
  if (error_number == 0 && fdatasync(copy.get()) != 0) error_number = errno;
  // A failed copy leaves no partial file behind.
  if (error_number != 0) unlinkat(folder, name.c_str(), 0);
  return error_number;
}

}  // namespace

std::unique_ptr<RunJournal> RunJournal::Start(const std::string& runs_path, std::string command,
                                              const UndoLimit& limit, bool required) {
  std::unique_ptr<RunJournal> journal(
      new RunJournal(runs_path, std::move(command), WorkingFolder(), limit.bytes, required));
  // Held only while used: a run short of descriptors is short of none more for it.
  try {
    PruneRuns(OpenRunsFolder(runs_path).get(), limit);
  } catch (const FileError& failure) {
    // Start does not fail for this: the reason is kept and given at the first Keep.
    journal->unavailable_ = failure.what();
  }
  return journal;
}

RunJournal::RunJournal(std::string runs_path, std::string command, std::string working_folder,
                       std::uint64_t limit_bytes, bool required)
    : runs_path_(std::move(runs_path)),
      command_(std::move(command)),
      working_folder_(std::move(working_folder)),
      limit_bytes_(limit_bytes),
      required_(required) {}

RunJournal::~RunJournal() {
  // No run folder means no file was kept, so no sum is written.
  if (!run_folder_.valid()) return;
  // The records of the last files replaced reach the disk too (a later group's sync took
  // the earlier ones along).
  fdatasync(records_.get());
  // A failure here is ignored; a run without a readable sum is summed by counting its records.
  WriteFile(run_folder_.get(), kRunSumName,
            "files " + std::to_string(files_) + "\nbytes " + std::to_string(bytes_) + '\n');
}

int RunJournal::MakeRunFolder() {
  const auto now = std::chrono::system_clock::now();
  std::string id = RunId(now);
  UniqueFd runs;
  try {
    runs = OpenRunsFolder(runs_path_);
  } catch (const FileError& failure) {
    // A failure carrying no errno still returns non-zero.
    return failure.error_number() != 0 ? failure.error_number() : EPERM;
  }
  if (mkdirat(runs.get(), id.c_str(), kPrivateFolderMode) != 0) return errno;
  UniqueFd folder = OpenPrivateFolder(runs.get(), id);
  if (!folder.valid()) return errno;
  // Held until the run ends: no other run prunes it meanwhile.
  if (flock(folder.get(), LOCK_EX) != 0) return errno;
  const std::string header = "time " + EscapeJournalText(LocalTime(now)) + "\ncommand " +
                             EscapeJournalText(command_) + '\n';
  // The values are escaped so a newline in the command cannot break the "key value" lines.
  if (const int error_number = WriteFile(folder.get(), kRunHeaderName, header)) {
    return error_number;
  }
  UniqueFd records(openat(folder.get(), kRunRecordsName,
                          O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, kPrivateFile));
  if (!records.valid()) return errno;
  // Members are set only once every step has worked, so after a failure the next Keep tries again.
  run_folder_ = std::move(folder);
  records_ = std::move(records);
  id_ = std::move(id);
  return 0;
}

int RunJournal::KeepFile(const OutputTarget& replaced, const std::string& path,
                         JournalRecord& record) {
  // Files are named 1, 2, ... in order; files_ grows only with a written record, and a failed keep
  // removes what it made, so the next keep may take the same name.
  const std::string name = std::to_string(files_ + 1);
  record.kept = JournalRecord::Kept::kLink;
  record.kept_name = name;
  int linked = LinkDescriptor(replaced.file.get(), run_folder_.get(), name);
  if (linked == EXDEV) {
    // Another file system: a folder of the run's there, at its top, if one can be had.
    auto far = far_.find(replaced.status.st_dev);
    if (far == far_.end()) {
      // Tried once per file system: a failed attempt is stored as an invalid folder and not made
      // again.
      far = far_.emplace(replaced.status.st_dev, MakeFarRunFolder(replaced.folder.get(), path, id_))
                .first;
    }
    // Without a far folder, `linked` stays EXDEV and the file is copied.
    if (far->second.folder.valid()) {
      linked = LinkDescriptor(replaced.file.get(), far->second.folder.get(), name);
      record.kept = JournalRecord::Kept::kFarLink;
      record.kept_name = far->second.path + '/' + name;
    }
  }
  // No folder of the run's on that file system, or a file the system lets only its owner
  // link: a copy.
  if (linked != EXDEV && linked != EPERM) return linked;
  record.kept = JournalRecord::Kept::kCopy;
  record.kept_name = name;
  return CopyReplacedFile(replaced, run_folder_.get(), name);
}

int RunJournal::Failed(int error_number, const std::string& path, const std::string& why) {
  if (!noticed_) {
    noticed_ = true;
    notice_ = MessageName(path) + ": not kept for undo: " +
              (why.empty() ? std::string(std::strerror(error_number)) : why) +
              (required_ ? "" : " (the run goes on; such files cannot be taken back)");
  }
  // When not required, 0 lets the caller replace the file anyway.
  return required_ ? error_number : 0;
}

int RunJournal::Unavailable(const std::string& path) {
  if (!noticed_) {
    noticed_ = true;
    notice_ = unavailable_ + (required_ ? "; " + MessageName(path) + " not replaced"
                                        : "; replaced files are not kept, this run cannot be "
                                          "taken back");
  }
  return required_ ? EPERM : 0;
}

int RunJournal::Keep(const OutputTarget& replaced, const struct stat& result,
                     const std::string& path) {
  const std::lock_guard lock(mutex_);
  if (!unavailable_.empty()) return Unavailable(path);
  // Relative paths join the working folder taken at Start, so a later change of folder does not
  // alter them.
  const std::string absolute = path.starts_with('/') ? path : working_folder_ + '/' + path;
  // Only a path from the root is recorded; anything else is refused with ENOENT.
  if (!absolute.starts_with('/')) return Failed(ENOENT, path);
  if (!run_folder_.valid()) {
    // A failure leaves the folder unmade, so each later Keep tries again.
    if (const int error_number = MakeRunFolder()) return Failed(error_number, path);
  }
  const auto old_size = static_cast<std::uint64_t>(replaced.status.st_size);
  // What the limit still allows, which cannot go below zero: with a limit of 100, 80 bytes kept
  // and a 30-byte file, 30 > 20 refuses it.
  if (old_size > limit_bytes_ - std::min(bytes_, limit_bytes_)) {
    return Failed(EDQUOT, path,
                  "the journal's limit of " + std::to_string(limit_bytes_) +
                      " bytes is reached (QUENDRY_UNDO_LIMIT)");
  }
  JournalRecord record;
  if (const int error_number = KeepFile(replaced, absolute, record)) {
    return Failed(error_number, path);
  }
  record.new_device = result.st_dev;
  record.new_inode = result.st_ino;
  record.new_size = static_cast<std::uint64_t>(result.st_size);
  record.new_modified = ModifiedTime(result);
  const struct stat& old = replaced.status;
  record.old_device = old.st_dev;
  record.old_inode = old.st_ino;
  // Only permission, setuid, setgid and sticky bits; the file type is left out.
  record.old_mode = old.st_mode & 07777;
  record.old_owner = old.st_uid;
  record.old_group = old.st_gid;
  record.old_size = static_cast<std::uint64_t>(old.st_size);
  record.old_modified = ModifiedTime(old);
  record.path = absolute;
  // One write: a run killed meanwhile leaves at most a last line cut short.
  if (const int error_number = WriteAll(records_.get(), FormatJournalRecord(record))) {
    const bool far = record.kept == JournalRecord::Kept::kFarLink;
    // The record was not written, so the link or copy KeepFile made is removed again; the part of
    // kept_name after its last slash is its name there.
    const int folder = far ? far_.at(old.st_dev).folder.get() : run_folder_.get();
    const std::string name = record.kept_name.substr(record.kept_name.rfind('/') + 1);
    unlinkat(folder, name.c_str(), 0);
    return Failed(error_number, path);
  }
  // Counted only after the record is written, which is what keeps the next name free.
  ++files_;
  bytes_ += record.old_size;
  return 0;
}

std::string RunJournal::TakeNotice() {
  const std::lock_guard lock(mutex_);
  // noticed_ stays set, so later failures are never noted.
  return std::exchange(notice_, std::string());
}

std::string RunJournal::id() const {
  const std::lock_guard lock(mutex_);
  return id_;
}

}  // namespace quendry
