#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "cli/file_dependencies.h"
#include "cli/ordered_scheduler.h"
#include "engine/file_processor.h"

namespace quendry {

// How one list entry ended.
struct FileResult {
  FileOutcome outcome;
  std::string failure;         // empty when the file was processed
  bool output_failed = false;  // the failure concerns the output file, not the input
};

struct BatchTotals {
  std::size_t files = 0;
  std::size_t written = 0;
  std::size_t empty = 0;  // processed, but no line kept: nothing written
  std::size_t failed = 0;
  std::uint64_t bytes_read = 0;
  std::uint64_t bytes_written = 0;
};

// Processes inputs into the output folder, one processor per worker, with the same files
// as a one-by-one run in list order. With more than one worker, entries start while later
// ones are still being added.
class BatchRun {
 public:
  BatchRun(std::string output_folder, const OperationRequest& request,
           const std::vector<std::unique_ptr<FileProcessor>>& processors);

  void Add(const std::string& input);

  // Processes what is left; `file_done` is called on the calling thread for each entry in
  // list order.
  BatchTotals Finish(const std::function<void(std::size_t entry, const FileResult&)>& file_done);

 private:
  struct Entry {
    std::string input;
    std::string output;
    FileResult result;
  };

  void Work(std::size_t worker, std::size_t entry);

  const std::string output_folder_;
  const OperationRequest request_;
  const std::vector<std::unique_ptr<FileProcessor>>& processors_;
  FileIdentifier identifier_;
  OrderingTracker tracker_;
  std::mutex entries_mutex_;  // entries_ grows while workers use it
  std::deque<Entry> entries_;
  OrderedRun run_;  // last: its threads end before the entries go
};

}  // namespace quendry
