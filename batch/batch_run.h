#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "batch/file_dependencies.h"
#include "batch/file_diff.h"
#include "batch/ordered_scheduler.h"
#include "batch/output_placement.h"
#include "batch/processed_in_place.h"
#include "engine/file_processor.h"
#include "filelist/input_list.h"
#include "filelist/skip_reason.h"
#include "fsio/byte_source.h"
#include "fsio/run_inputs.h"
#include "fsio/temporary_file.h"

namespace quendry {

// The input path that stands for standard input.
inline constexpr std::string_view kStandardInput = "-";

// How one list entry ended.
struct FileResult {
  FileOutcome outcome;
  std::string failure;                // empty when the file was processed
  bool output_failed = false;         // the failure concerns the output file, not the input
  bool stopped = false;               // left out or broken off because the run was stopped
  bool short_of_descriptors = false;  // failed for want of file descriptors
  // Found in a folder but not text (binary, UTF-32): left alone, no failure.
  std::optional<SkipReason> skipped;
  std::shared_ptr<TemporaryFile> buffered;  // a result for standard output, awaiting its turn
};

// Where the input "-" is read from: a copy made beforehand, or, when it is the first entry
// of a run to standard output, the stream itself, its result passed on to `out` as it comes.
struct StandardInput {
  const TemporaryFile* copy = nullptr;
  ByteSource* stream = nullptr;
  std::ostream* out = nullptr;
};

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

// Processes inputs into their places, one processor per worker, with the same files
// as a one-by-one run in list order. No result replaces an input of `inputs` other than
// its own. Once `stop` is requested no entry starts and running ones break off, their
// targets unchanged.
// Without a placement nothing is written: each result is left in FileResult::buffered for
// the caller to pass on in list order, and the input "-" is read from standard_input.
// With a differ, that result is the diff of each input against what it would become.
// Entries are taken as the run goes, a bounded number ahead of the last one reported; what
// is kept of an entry goes once it is reported.
class BatchRun {
 public:
  BatchRun(OutputPlacement* placement, const OperationRequest& request,
           const std::vector<std::unique_ptr<FileProcessor>>& processors, RunInputs& inputs,
           std::stop_token stop, StandardInput standard_input = {},
           const FileDiffer* differ = nullptr);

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
                        const std::string& output);
  // Processes into a buffered result, nothing written; a streamed standard input goes out
  // as it comes.
  FileOutcome Buffer(FileProcessor& processor, const ListedFile& input,
                     const std::string& source_path, YieldHook& yield, FileResult& result) const;
  InputFile OpenInput(const std::string& source_path) const;
  // The diff of an input against its result, shown as the outcome says the input was read,
  // or null when nothing changes.
  std::shared_ptr<TemporaryFile> Diff(FileProcessor& processor, const ListedFile& input,
                                      const std::string& source_path, const TemporaryFile& result,
                                      const FileOutcome& outcome, YieldHook& yield) const;

  OutputPlacement* const placement_;  // null: results to standard output
  const OperationRequest request_;
  const std::vector<std::unique_ptr<FileProcessor>>& processors_;
  RunInputs& inputs_;
  ProcessedInPlace processed_in_place_;
  const std::stop_token stop_;
  const StandardInput standard_input_;
  const FileDiffer* const differ_;
  FileIdentifier identifier_;
  OrderingTracker tracker_;
  std::size_t added_ = 0;      // entries so far, as Add sees them
  std::mutex entries_mutex_;   // entries_ changes while workers use it
  std::deque<Entry> entries_;  // from the first entry not yet reported on
  std::size_t first_entry_ = 0;
  OrderedRun run_;  // last: its threads end before the entries go
};

}  // namespace quendry
