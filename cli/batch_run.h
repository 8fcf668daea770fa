#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/file_processor.h"

namespace quendry {

// How one list entry ended.
struct FileResult {
  FileOutcome outcome;
  std::string failure;  // empty when the file was processed
};

struct BatchTotals {
  std::size_t files = 0;
  std::size_t written = 0;
  std::size_t empty = 0;  // processed, but no line kept: nothing written
  std::size_t failed = 0;
  std::uint64_t bytes_read = 0;
  std::uint64_t bytes_written = 0;
};

// Processes every input into the output folder, one processor per worker thread, with the
// same files as a one-by-one run in list order. `file_done` is called on the calling thread
// for each entry in list order.
BatchTotals RunBatch(const std::vector<std::string>& inputs, const std::string& output_folder,
                     const OperationRequest& request,
                     const std::vector<std::unique_ptr<FileProcessor>>& processors,
                     const std::function<void(std::size_t entry, const FileResult&)>& file_done);

}  // namespace quendry
