#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "batch/file_dependencies.h"
#include "batch/file_result.h"
#include "batch/group_commit.h"
#include "batch/ordered_scheduler.h"
#include "batch/result_sink.h"
#include "engine/file_processor.h"
#include "filelist/input_list.h"

namespace quendry {

struct BatchTotals {
  std::size_t files = 0;
  std::size_t written = 0;
  std::size_t empty = 0;      // processed, but no line kept: nothing written
  std::size_t unchanged = 0;  // the result was the file itself: left as it was
  std::size_t failed = 0;
  std::uint64_t bytes_read = 0;
  std::uint64_t bytes_written = 0;
  std::uint64_t lines_removed = 0;
  std::uint64_t lines_changed = 0;
};

// Processes inputs into a result sink, one processor per worker, with the same files as a
// one-by-one run in list order. Once `stop` is requested no entry starts and running ones
// break off, their targets unchanged. Entries are taken as the run goes, a bounded number
// ahead of the last one reported; what is kept of an entry goes once it is reported.
// Results a sink leaves pending are put in place in list order. A result that makes a new
// file is in place as its entry ends. Results that replace files go in groups whose syncs
// are made together, bounded in entries (and by the descriptors they hold), bytes and
// time. An entry that reads or writes what a pending result is to replace waits for it:
// with one worker by the file's inode, with more through the entries it depends on. An
// entry is reported once its result is in place.
class BatchRun {
 public:
  BatchRun(ResultSink& sink, const std::vector<std::unique_ptr<FileProcessor>>& processors,
           std::stop_token stop);

  // The next entry, or none at the end of the list.
  using NextInput = std::function<std::optional<ListedFile>()>;
  using FileDone =
      std::function<void(std::size_t entry, const ListedFile& input, const FileResult& result)>;

  // Processes the entries `next` gives; `file_done` is called on the calling thread for each
  // entry in list order.
  BatchTotals Run(const NextInput& next, const FileDone& file_done);

 private:
  struct Entry {
    ListedFile input;
    std::string output;  // as messages name it; empty for standard output
    FileResult result;
    std::vector<std::size_t> dependencies;  // with more than one worker
  };
  // Entries done, in list order, whose report waits for a group of results to be put in
  // place.
  struct Group {
    std::vector<std::pair<std::size_t, Entry>> entries;
    std::vector<std::pair<dev_t, ino_t>> replaced;  // the files the pending results replace
    std::uint64_t bytes = 0;                        // written by the pending results
    std::chrono::steady_clock::time_point first_pending;
  };

  // The dependencies of the entry made for input.
  std::vector<std::size_t> Add(const ListedFile& input);
  void Work(std::size_t worker, std::size_t entry);
  FileResult ProcessOne(FileProcessor& processor, const ListedFile& input,
                        const std::string& output);
  // Reports the first entry the scheduler finished, or holds it in the group.
  void Finished(std::size_t number);
  // Whether the group is to be committed now. Call with commit_mutex_ held.
  bool GroupFull() const;
  // Whether the group is to be committed before an entry that reads the file at `path`
  // starts: it waited long enough, or a pending result of it is to replace that file.
  bool GroupGoesBefore(const std::string& path);
  // Lets later entries stop waiting for this one's files (in list order, on the thread
  // that adds entries).
  void ForgetFiles(std::size_t number);
  // Puts the group's pending results in place and hands its entries over, to be reported
  // in order. Call with commit_mutex_ held.
  std::vector<std::pair<std::size_t, Entry>> CommitGroup();
  // Puts the group's pending results in place, then reports its entries in order.
  void CommitAndReport();
  // Puts the pending results of the entries in place, each after those it depends on,
  // from whichever worker asks; their reports still come in order.
  void CommitEntries(const std::vector<std::size_t>& numbers);
  // The same for one entry; call with commit_mutex_ held.
  void CommitEntry(std::size_t number);
  // The entry, held in the group or not yet reported, or null. Call with commit_mutex_ held.
  Entry* FindEntry(std::size_t number);
  void Report(std::size_t number, const Entry& entry);
  // The entries as the commit takes them.
  static std::vector<CommitItem> Items(std::vector<std::pair<std::size_t, Entry>>& entries);

  ResultSink& sink_;
  const std::vector<std::unique_ptr<FileProcessor>>& processors_;
  const std::stop_token stop_;
  const std::size_t group_entries_;  // entries a group holds at most
  // While Run runs: where entries are reported and what they add up to (on the calling
  // thread), and the group. Taken before entries_mutex_ where both are.
  const FileDone* file_done_ = nullptr;
  BatchTotals totals_;
  std::mutex commit_mutex_;
  Group group_;
  FileIdentifier identifier_;
  OrderingTracker tracker_;
  std::size_t added_ = 0;      // entries so far, as Add sees them
  std::mutex entries_mutex_;   // entries_ changes while workers use it
  std::deque<Entry> entries_;  // from the first entry not yet reported on
  std::size_t first_entry_ = 0;
  OrderedRun run_;  // last: its threads end before the entries go
};

}  // namespace quendry
