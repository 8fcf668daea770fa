#pragma once

#include <string>

#include "base/yield_hook.h"
#include "batch/file_result.h"
#include "engine/file_processor.h"
#include "filelist/input_list.h"

namespace quendry {

// Where the results of a run go: placed as files, to standard output, or as a diff. One
// serves every worker of a run at once.
class ResultSink {
 public:
  virtual ~ResultSink() = default;

  // Whether results are files, so that entries depend on one another through the files
  // they read and write.
  virtual bool places_files() const = 0;

  // The result's path as messages name it; "" where results are no files.
  virtual std::string OutputFor(const ListedFile& input) const = 0;

  // Processes one entry into its result. Throws what processing throws.
  virtual void Process(FileProcessor& processor, const ListedFile& input, const std::string& output,
                       YieldHook& yield, FileResult& result) = 0;
};

}  // namespace quendry
