#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

#include "cli/file_dependencies.h"
#include "cli/input_list.h"
#include "cli/ordered_scheduler.h"
#include "cli/output_placement.h"
#include "engine/file_processor.h"
#include "engine/run_inputs.h"

namespace quendry {

// How one list entry ended.
struct FileResult {
  FileOutcome outcome;
  std::string failure;         // empty when the file was processed
  bool output_failed = false;  // the failure concerns the output file, not the input
  bool stopped = false;        // left out or broken off because the run was stopped
};

struct BatchTotals {
  std::size_t files = 0;
  std::size_t written = 0;
  std::size_t empty = 0;  // processed, but no line kept: nothing written
  std::size_t failed = 0;
  std::uint64_t bytes_read = 0;
  std::uint64_t bytes_written = 0;
  std::uint64_t lines_removed = 0;
  std::uint64_t lines_changed = 0;
};

// Processes inputs into their places, one processor per worker, with the same files
// as a one-by-one run in list order. No result replaces an input of `inputs` other than
// its own. Once `stop` is requested no entry starts and running ones break off, their
// targets unchanged.
class BatchRun {
 public:
  BatchRun(OutputPlacement& placement, const OperationRequest& request,
           const std::vector<std::unique_ptr<FileProcessor>>& processors, RunInputs& inputs,
           std::stop_token stop);

  // Adds the next entry; with more than one worker it may start at once.
  void Add(const ListedFile& input);

  // Processes what is left; `file_done` is called on the calling thread for each entry in
  // list order.
  BatchTotals Finish(const std::function<void(std::size_t entry, const FileResult&)>& file_done);

 private:
  struct Entry {
    ListedFile input;
    std::string output;  // as messages name it
    FileResult result;
  };

  void Work(std::size_t worker, std::size_t entry);
  FileResult ProcessOne(FileProcessor& processor, const ListedFile& input,
                        const std::string& output);

  OutputPlacement& placement_;
  const OperationRequest request_;
  const std::vector<std::unique_ptr<FileProcessor>>& processors_;
  RunInputs& inputs_;
  const std::stop_token stop_;
  FileIdentifier identifier_;
  OrderingTracker tracker_;
  std::mutex entries_mutex_;  // entries_ grows while workers use it
  std::deque<Entry> entries_;
  OrderedRun run_;  // last: its threads end before the entries go
};

}  // namespace quendry
