#pragma once

#include <string>

#include "batch/file_diff.h"
#include "batch/result_sink.h"
#include "batch/standard_input.h"

namespace quendry {

// The diff of each input against what it would become, held in FileResult::buffered for
// the caller to pass on in list order; nothing is written. Each input is read once: the
// diff and any further pass read the bytes the run kept as it read them.
class DiffResults final : public ResultSink {
 public:
  // standard_input: the copy the input "-" is read from.
  DiffResults(const FileDiffer& differ, const OperationRequest& request,
              StandardInput standard_input)
      : differ_(differ), request_(request), standard_input_(standard_input) {}

  bool places_files() const override { return false; }
  std::string OutputFor(const ListedFile&) const override { return ""; }
  void Process(FileProcessor& processor, const ListedFile& input, const std::string& output,
               YieldHook& yield, FileResult& result) override;

 private:
  const FileDiffer& differ_;
  const OperationRequest request_;
  const StandardInput standard_input_;
};

}  // namespace quendry
