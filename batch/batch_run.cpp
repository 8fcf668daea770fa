#include "batch/batch_run.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <exception>
#include <new>
#include <optional>
#include <utility>

#include "base/cancelled.h"
#include "base/stop_yield.h"
#include "batch/file_failure.h"
#include "batch/group_commit.h"
#include "batch/standard_input.h"

namespace quendry {
namespace {

// Buffered results that may wait for their turn, per worker.
constexpr std::size_t kBufferedPerWorker = 4;
// A group of pending results is committed once it holds this many bytes, or its first
// result has waited this long.
constexpr std::uint64_t kGroupBytes = std::uint64_t{64} << 20;
constexpr auto kGroupTime = std::chrono::milliseconds(500);
// Entries a group holds at most; each pending result holds a few descriptors, so fewer
// where the process may open fewer: the group takes at most a quarter of them.
constexpr std::size_t kGroupEntries = 1024;
constexpr std::size_t kDescriptorsPerGroupEntry = 16;

std::size_t GroupEntries() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
    return kGroupEntries;
  }
  return std::clamp<std::size_t>(limit.rlim_cur / kDescriptorsPerGroupEntry, 1, kGroupEntries);
}

}  // namespace

BatchRun::BatchRun(ResultSink& sink, const std::vector<std::unique_ptr<FileProcessor>>& processors,
                   std::stop_token stop)
    : sink_(sink),
      processors_(processors),
      stop_(std::move(stop)),
      group_entries_(GroupEntries()),
      run_(processors.size(),
           [this](std::size_t worker, std::size_t entry) { Work(worker, entry); }) {}

std::vector<std::size_t> BatchRun::Add(const ListedFile& input) {
  std::string output = sink_.OutputFor(input);
  std::vector<std::size_t> dependencies;
  if (!sink_.places_files()) {
    // Nothing is written, so no entry depends on another for its files; an entry only
    // waits for one a few places before it, which bounds the results waiting their turn.
    const std::size_t look_ahead = kBufferedPerWorker * processors_.size();
    if (added_ >= look_ahead) dependencies.push_back(added_ - look_ahead);
  } else if (processors_.size() > 1) {
    // With one worker the list order alone keeps every dependency.
    dependencies = tracker_.Add({identifier_.Identify(input.path), identifier_.Identify(output)});
  }
  {
    std::lock_guard lock(entries_mutex_);
    entries_.push_back({input, std::move(output), FileResult(), dependencies});
  }
  ++added_;
  return dependencies;
}

FileResult BatchRun::ProcessOne(FileProcessor& processor, const ListedFile& input,
                                const std::string& output) {
  FileResult result;
  StopYield yield(stop_);
  // With one worker this entry is on the calling thread. A group that waited long enough
  // goes before this entry, which may be long; one that is to replace this entry's input
  // goes first, so that the entry reads the result. (With more workers the entries an entry
  // depends on are put in place before it starts.)
  if (processors_.size() == 1 && GroupGoesBefore(input.path)) CommitAndReport();
  try {
    if (stop_.stop_requested()) throw Cancelled();
    sink_.Process(processor, input, output, yield, result);
  } catch (const Cancelled&) {
    result.stopped = true;
  } catch (...) {
    NoteFailure(std::current_exception(), input, output, result);
  }
  return result;
}

void BatchRun::Work(std::size_t worker, std::size_t entry) {
  FileResult result;
  try {
    ListedFile input;
    std::string output;
    std::vector<std::size_t> dependencies;
    {
      std::lock_guard lock(entries_mutex_);
      const Entry& listed = entries_[entry - first_entry_];
      input = listed.input;
      output = listed.output;
      dependencies = listed.dependencies;
    }
    // What this entry reads or writes is as a one-by-one run would leave it.
    CommitEntries(dependencies);
    result = ProcessOne(*processors_[worker], input, output);
    // Pending results hold descriptors this entry needs: they go in place first.
    if (result.short_of_descriptors && input.path != kStandardInput) {
      {
        std::lock_guard lock(commit_mutex_);
        CommitTogether(Items(group_.entries));
      }
      result = ProcessOne(*processors_[worker], input, output);
    }
    PrepareCommit({input, output, result});
    // Other entries hold descriptors this one needs: it waits for fewer to run at once. Its
    // target is as it was; standard input cannot be read again.
    if (result.short_of_descriptors && input.path != kStandardInput &&
        run_.RetryOnFewerWorkers(entry)) {
      return;
    }
  } catch (const std::bad_alloc&) {
    result.failure = kOutOfMemory;
  }
  std::lock_guard lock(entries_mutex_);
  entries_[entry - first_entry_].result = std::move(result);
}

bool BatchRun::GroupFull() const {
  return group_.entries.size() >= group_entries_ || group_.bytes >= kGroupBytes ||
         std::chrono::steady_clock::now() - group_.first_pending >= kGroupTime;
}

bool BatchRun::GroupGoesBefore(const std::string& path) {
  std::lock_guard lock(commit_mutex_);
  if (!group_.entries.empty() && GroupFull()) return true;
  if (group_.replaced.empty()) return false;
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return false;
  return std::find(group_.replaced.begin(), group_.replaced.end(),
                   std::pair(status.st_dev, status.st_ino)) != group_.replaced.end();
}

BatchRun::Entry* BatchRun::FindEntry(std::size_t number) {
  for (auto& [held, entry] : group_.entries) {
    if (held == number) return &entry;
  }
  std::lock_guard lock(entries_mutex_);
  if (number < first_entry_ || number - first_entry_ >= entries_.size()) return nullptr;
  // The deque only grows at its end meanwhile, and shrinks under commit_mutex_.
  return &entries_[number - first_entry_];
}

void BatchRun::CommitEntry(std::size_t number) {
  Entry* const entry = FindEntry(number);
  if (entry == nullptr || entry->result.pending == nullptr) return;
  for (const std::size_t earlier : entry->dependencies) CommitEntry(earlier);
  CommitTogether({{entry->input, entry->output, entry->result}});
}

void BatchRun::CommitEntries(const std::vector<std::size_t>& numbers) {
  if (numbers.empty() || processors_.size() == 1) return;
  std::lock_guard lock(commit_mutex_);
  for (const std::size_t number : numbers) CommitEntry(number);
}

void BatchRun::Report(std::size_t number, const Entry& entry) {
  const FileResult& result = entry.result;
  if (!result.stopped && !result.skipped) {
    ++totals_.files;
    if (!result.failure.empty()) {
      ++totals_.failed;
    } else if (result.outcome.unchanged) {
      ++totals_.unchanged;
    } else if (result.outcome.written) {
      ++totals_.written;
    } else {
      ++totals_.empty;
    }
    totals_.bytes_read += result.outcome.bytes_read;
    totals_.bytes_written += result.outcome.bytes_written;
    totals_.lines_removed += result.outcome.lines_removed;
    totals_.lines_changed += result.outcome.lines_changed;
  }
  (*file_done_)(number, entry.input, result);
}

std::vector<CommitItem> BatchRun::Items(std::vector<std::pair<std::size_t, Entry>>& entries) {
  std::vector<CommitItem> items;
  items.reserve(entries.size());
  for (auto& [number, entry] : entries) items.push_back({entry.input, entry.output, entry.result});
  return items;
}

void BatchRun::ForgetFiles(std::size_t number) {
  if (sink_.places_files() && processors_.size() > 1) tracker_.Forget(number);
}

std::vector<std::pair<std::size_t, BatchRun::Entry>> BatchRun::CommitGroup() {
  CommitTogether(Items(group_.entries));
  // Only now may a later entry stop waiting for these: until their results are in place, an
  // entry added meanwhile must put them there before it reads or writes their files.
  for (const auto& [number, entry] : group_.entries) ForgetFiles(number);
  std::vector<std::pair<std::size_t, Entry>> entries = std::move(group_.entries);
  group_ = Group();
  return entries;
}

void BatchRun::CommitAndReport() {
  std::vector<std::pair<std::size_t, Entry>> entries;
  {
    std::lock_guard lock(commit_mutex_);
    entries = CommitGroup();
  }
  for (const auto& [number, entry] : entries) Report(number, entry);
}

void BatchRun::Finished(std::size_t number) {
  std::unique_lock lock(commit_mutex_);
  Entry done;
  {
    std::lock_guard entries_lock(entries_mutex_);
    done = std::move(entries_.front());
    entries_.pop_front();
    ++first_entry_;
  }
  const bool pending = done.result.pending != nullptr;
  // An entry after a pending one waits with it, so that reports keep list order.
  if (!pending && group_.entries.empty()) {
    ForgetFiles(number);
    lock.unlock();
    Report(number, done);
    return;
  }
  // A group starts with a pending result.
  if (group_.entries.empty()) group_.first_pending = std::chrono::steady_clock::now();
  if (pending) {
    group_.bytes += done.result.outcome.bytes_written;
    group_.replaced.push_back(done.result.pending->writer->ReplacedFile());
  }
  group_.entries.emplace_back(number, std::move(done));
  if (!GroupFull()) return;
  const std::vector<std::pair<std::size_t, Entry>> entries = CommitGroup();
  lock.unlock();
  for (const auto& [committed, entry] : entries) Report(committed, entry);
}

BatchTotals BatchRun::Run(const NextInput& next, const FileDone& file_done) {
  file_done_ = &file_done;
  totals_ = BatchTotals();
  const auto next_entry = [&]() -> std::optional<std::vector<std::size_t>> {
    const std::optional<ListedFile> input = next();
    if (!input) return std::nullopt;
    return Add(*input);
  };
  run_.Finish([&](std::size_t number) { Finished(number); }, next_entry);
  // The last group, and on a stop the results finished before it.
  CommitAndReport();
  return totals_;
}

}  // namespace quendry
