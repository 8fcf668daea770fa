#pragma once

#include <string>

#include "batch/output_placement.h"
#include "batch/processed_in_place.h"
#include "batch/result_sink.h"
#include "fsio/run_inputs.h"

namespace quendry {

// Results written as files where the placement puts them, none replacing another input of
// the run, each left pending for the run to commit with others. In place, each file is
// processed once however often the list reaches it.
class PlacedResults final : public ResultSink {
 public:
  PlacedResults(OutputPlacement& placement, const OperationRequest& request, RunInputs& inputs)
      : placement_(placement), request_(request), inputs_(inputs), processed_in_place_(inputs) {}

  bool places_files() const override { return true; }
  std::string OutputFor(const ListedFile& input) const override {
    return placement_.PathFor(input);
  }
  void Process(FileProcessor& processor, const ListedFile& input, const std::string& output,
               YieldHook& yield, FileResult& result) override;

 private:
  OutputPlacement& placement_;
  const OperationRequest request_;
  RunInputs& inputs_;
  ProcessedInPlace processed_in_place_;
};

}  // namespace quendry
