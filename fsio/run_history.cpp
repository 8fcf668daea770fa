/*
 * Lists, reads back, removes and prunes the runs kept in a runs folder. Each run's folder holds a
 * header, an append-only records file and a sum written when the run ends. Summaries trust the sum
 * only for an ended run whose counts parse, and otherwise count the records. VisitRunRecords
 * streams records in one pass, or in a second pass reads them back from last to first using the
 * line offsets noted in the first. A run counts as in progress while another open of its folder
 * holds an exclusive flock, which RemoveRun also takes before deleting anything.
 */
#include "fsio/run_history.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <set>
#include <string_view>

#include "base/file_error.h"
#include "fsio/far_run_folder.h"
#include "fsio/runs_folder.h"

namespace quendry {
namespace {

// The whole of a small file of the run's folder; empty when it cannot be read.
std::string ReadWholeFile(int folder, const char* name) {
  const UniqueFd file(openat(folder, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  std::string text;
  if (!file.valid()) return text;
  char buffer[1 << 16];
  // Loops to end of file and retries a read cut short by a signal; any other failure returns what
  // was read so far.
  for (;;) {
    const ssize_t got = read(file.get(), buffer, sizeof buffer);
    if (got > 0) {
      text.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      return text;
    }
  }
}

// "key value" lines; the value of `key`, unescaped.
std::string HeaderValue(std::string_view header, std::string_view key) {
  while (!header.empty()) {
    const std::size_t end = header.find('\n');
    const std::string_view line = header.substr(0, end);
    // The key must be followed by a space, so key "time" skips a line "timezone x" and a bare
    // "time"; value text that does not unescape gives "".
    if (line.size() > key.size() && line.starts_with(key) && line[key.size()] == ' ') {
      return UnescapeJournalText(line.substr(key.size() + 1)).value_or("");
    }
    // A last line with no newline is still looked at.
    if (end == std::string_view::npos) break;
    header.remove_prefix(end + 1);
  }
  return "";
}

// Accepts only a whole decimal number: "12" gives 12, while "", "12x" or a value past 64 bits give
// false.
bool ReadCount(std::string_view text, std::uint64_t& count) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

RunSummary Summarize(int run_folder, std::string id) {
  RunSummary summary;
  summary.id = std::move(id);
  const std::string header = ReadWholeFile(run_folder, kRunHeaderName);
  summary.time = HeaderValue(header, "time");
  summary.command = HeaderValue(header, "command");
  summary.in_progress = RunInProgress(run_folder);
  const std::string sum = ReadWholeFile(run_folder, kRunSumName);
  // The sum is read only for an ended run, since a run in progress has none yet or is still adding
  // records.
  if (!summary.in_progress && ReadCount(HeaderValue(sum, "files"), summary.files) &&
      ReadCount(HeaderValue(sum, "bytes"), summary.bytes)) {
    return summary;
  }
  // Counting starts afresh, since from_chars may have stored a number before the text after it was
  // rejected.
  summary.files = 0;
  try {
    VisitRunRecords(run_folder, RecordOrder::kAsMade, [&summary](const JournalRecord& record) {
      ++summary.files;
      summary.bytes += record.old_size;
    });
  } catch (const FileError&) {
    // Counted as empty: nothing of it can be read back.
  }
  return summary;
}

}  // namespace

// Tries a shared lock without waiting: only EWOULDBLOCK, meaning an exclusive lock held through
// another open, counts as in progress; a shared lock that is granted goes when `lock` closes.
bool RunInProgress(int run_folder) {
  const UniqueFd lock(openat(run_folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return lock.valid() && flock(lock.get(), LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

std::vector<RunSummary> ListRuns(int runs_folder) {
  std::vector<std::string> ids = FolderNames(runs_folder);
  // Ids begin with the fixed-width UTC start time (see RunId), so sorting the names puts the
  // oldest run first.
  std::sort(ids.begin(), ids.end());
  std::vector<RunSummary> runs;
  for (std::string& id : ids) {
    // A name OpenPrivateFolder refuses is skipped.
    const UniqueFd run = OpenPrivateFolder(runs_folder, id);
    if (run.valid()) runs.push_back(Summarize(run.get(), std::move(id)));
  }
  return runs;
}

void VisitRunRecords(int run_folder, RecordOrder order,
                     const std::function<void(const JournalRecord&)>& visit) {
  const UniqueFd file(openat(run_folder, kRunRecordsName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!file.valid()) {
    // A run with no records file kept nothing: no calls, no error.
    if (errno == ENOENT) return;
    throw FileError::FromErrno(FileError::Stage::kRead, errno);
  }
  // Where each whole line starts, and the end of the last: read back line by line when the
  // last made comes first.
  std::vector<off_t> starts{0};
  std::string pending;
  char buffer[1 << 16];
  // `offset` is the file offset of the first byte in `pending`.
  for (off_t offset = 0;;) {
    const ssize_t got = read(file.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw FileError::FromErrno(FileError::Stage::kRead, errno);
    }
    if (got == 0) break;
    pending.append(buffer, static_cast<std::size_t>(got));
    std::size_t start = 0;
    // Each whole line notes where the next one starts; bytes after the last newline stay in
    // `pending` for the next read, and a final line never ended by a newline is never visited.
    for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
      starts.push_back(offset + static_cast<off_t>(end) + 1);
      if (order != RecordOrder::kAsMade) continue;
      if (auto record = ParseJournalRecord(std::string_view(pending).substr(start, end - start))) {
        visit(*record);
      }
    }
    // Example: reading "ab\ncd" at offset 0 notes start 3, keeps "cd" and moves offset to 3.
    offset += static_cast<off_t>(start);
    pending.erase(0, start);
  }
  if (order == RecordOrder::kAsMade) return;
  std::string line;
  // Line i-1 runs from starts[i-1] up to the newline before starts[i]; with starts {0,3,7} it
  // reads 3 bytes at 3, then 2 bytes at 0, and with no whole line the loop does not run.
  for (std::size_t i = starts.size() - 1; i > 0; --i) {
    line.resize(static_cast<std::size_t>(starts[i] - starts[i - 1] - 1));
    if (pread(file.get(), line.data(), line.size(), starts[i - 1]) !=
        static_cast<ssize_t>(line.size())) {
      // A short read with no errno set is reported as EIO.
      throw FileError::FromErrno(FileError::Stage::kRead, errno != 0 ? errno : EIO);
    }
    if (auto record = ParseJournalRecord(line)) visit(*record);
  }
}

bool RemoveRun(int runs_folder, const std::string& id) {
  const UniqueFd run = OpenPrivateFolder(runs_folder, id);
  if (!run.valid()) return false;
  // Held while removing, so that no run starts using what goes.
  if (flock(run.get(), LOCK_EX | LOCK_NB) != 0) return false;
  std::set<std::string> far_folders;
  try {
    VisitRunRecords(run.get(), RecordOrder::kAsMade, [&far_folders](const JournalRecord& record) {
      if (record.kept == JournalRecord::Kept::kFarLink) {
        // A far link's kept_name is the far folder's path, a slash and the name (as KeepFile
        // builds it); the set keeps each folder once.
        far_folders.insert(record.kept_name.substr(0, record.kept_name.rfind('/')));
      }
    });
  } catch (const FileError&) {
    // What cannot be read names no far folder.
  }
  for (const std::string& far_folder : far_folders) RemoveFarRunFolder(far_folder);
  EmptyFolder(run.get());
  // The run counts as removed only when its emptied folder itself is gone.
  return unlinkat(runs_folder, id.c_str(), AT_REMOVEDIR) == 0;
}

void PruneRuns(int runs_folder, const UndoLimit& limit) {
  std::vector<RunSummary> runs = ListRuns(runs_folder);
  std::uint64_t bytes = 0;
  for (const RunSummary& run : runs) bytes += run.bytes;
  std::size_t count = runs.size();
  for (const RunSummary& run : runs) {
    // Stops once fewer than limit.runs remain and the bytes are within limit.bytes, leaving room
    // for one more run: with runs 3 and four old runs it removes down to two.
    if (count < limit.runs && bytes <= limit.bytes) break;
    // A run skipped here lowers neither count, so the loop moves on to newer runs.
    if (run.in_progress || !RemoveRun(runs_folder, run.id)) continue;
    --count;
    bytes -= run.bytes;
  }
}

}  // namespace quendry
