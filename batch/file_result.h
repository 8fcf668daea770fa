#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "batch/file_failure.h"
#include "batch/pending_result.h"
#include "engine/file_processor.h"
#include "filelist/input_list.h"
#include "filelist/skip_reason.h"
#include "fsio/temporary_file.h"

namespace quendry {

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
  std::unique_ptr<PendingResult> pending;   // a result for its place, awaiting its commit
};

// Records the failure of `input`'s entry: a file a walk found that is not text is skipped,
// anything else fails.
void NoteFailure(const FileFailure& failure, const ListedFile& input, FileResult& result);
// The same for what the entry's work threw, the files named as messages name them; output
// as messages name it.
void NoteFailure(std::exception_ptr thrown, const ListedFile& input, const std::string& output,
                 FileResult& result);

}  // namespace quendry
