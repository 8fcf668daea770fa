#pragma once

#include <string>

#include "batch/result_sink.h"
#include "batch/standard_input.h"

namespace quendry {

// Results for standard output: each held in FileResult::buffered for the caller to pass on
// in list order; a streamed standard input goes out as it comes.
class StandardOutputResults final : public ResultSink {
 public:
  StandardOutputResults(const OperationRequest& request, StandardInput standard_input)
      : request_(request), standard_input_(standard_input) {}

  bool places_files() const override { return false; }
  std::string OutputFor(const ListedFile&) const override { return ""; }
  void Process(FileProcessor& processor, const ListedFile& input, const std::string& output,
               YieldHook& yield, FileResult& result) override;

 private:
  const OperationRequest request_;
  const StandardInput standard_input_;
};

}  // namespace quendry
