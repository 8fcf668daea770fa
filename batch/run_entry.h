#pragma once

#include <functional>
#include <optional>
#include <string>

#include "base/yield_hook.h"
#include "batch/file_failure.h"
#include "batch/pending_result.h"
#include "engine/file_processor.h"
#include "fsio/file_place.h"
#include "fsio/run_inputs.h"

namespace quendry {

// How one entry into a placed output ended.
struct EntryResult {
  FileOutcome outcome;
  std::optional<FileFailure> failure;  // none when the file was processed
  // With `defer`, the result written and still to be put in place, if there is one.
  std::unique_ptr<PendingResult> pending;
};

// A path as the front end's reports name it.
using ReportName = std::function<std::string(const std::string& path)>;

// Gives the place an entry's result goes to, from the input's own place (the result's in
// place); throws FileError (write stage) when there is none.
using TargetPlace = std::function<FilePlace(FilePlace input)>;

// One entry of a run whose results are placed files, as both front ends run it: the input
// opened at its place (its folder held from then on, so in place the result lands in it
// whatever becomes of its path), the result kept from replacing any other input of
// `inputs`, the file processed, and a failure described with the input and the output named
// by report_name. Passes on Cancelled, which is no failure. With `defer`, a result is left
// written but not committed, for the caller to commit with others.
EntryResult RunEntry(FileProcessor& processor, const std::string& input_path,
                     const std::string& output_path, const ReportName& report_name,
                     const TargetPlace& target, const OperationRequest& request, RunInputs& inputs,
                     YieldHook& yield, bool defer = false);

}  // namespace quendry
