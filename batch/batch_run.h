#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "batch/file_dependencies.h"
#include "batch/file_result.h"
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
  };

  // The dependencies of the entry made for input.
  std::vector<std::size_t> Add(const ListedFile& input);
  void Work(std::size_t worker, std::size_t entry);
  FileResult ProcessOne(FileProcessor& processor, const ListedFile& input,
                        const std::string& output) const;

  ResultSink& sink_;
  const std::vector<std::unique_ptr<FileProcessor>>& processors_;
  const std::stop_token stop_;
  FileIdentifier identifier_;
  OrderingTracker tracker_;
  std::size_t added_ = 0;      // entries so far, as Add sees them
  std::mutex entries_mutex_;   // entries_ changes while workers use it
  std::deque<Entry> entries_;  // from the first entry not yet reported on
  std::size_t first_entry_ = 0;
  OrderedRun run_;  // last: its threads end before the entries go
};

}  // namespace quendry
