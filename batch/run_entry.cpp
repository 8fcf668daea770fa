/*
 * Runs one entry into a placed output. The input is opened at its place and a PendingResult is
 * built around its identity. The processor then gets the target place and the guard, and with
 * defer also the writer. Any failure except Cancelled is turned into a description in the result
 * instead of being thrown.
 */
#include "batch/run_entry.h"

#include <exception>
#include <utility>

#include "base/cancelled.h"
#include "base/file_error.h"
#include "fsio/input_file.h"

namespace quendry {

EntryResult RunEntry(FileProcessor& processor, const std::string& input_path,
                     const std::string& output_path, const ReportName& report_name,
                     const TargetPlace& target, const OperationRequest& request, RunInputs& inputs,
                     YieldHook& yield, bool defer) {
  EntryResult result;
  try {
    FilePlace source = PlaceOf(input_path, FileError::Stage::kRead);
    InputFile file(source);
    auto pending =
        std::make_unique<PendingResult>(inputs, input_path, file.identity(), output_path);
    result.outcome = processor.Process(file, target(std::move(source)), output_path, request, yield,
                                       &pending->guard, defer ? &pending->writer : nullptr);
    // The pending result is kept only when the processor left a result in its writer; otherwise it
    // is destroyed on return.
    if (pending->writer) result.pending = std::move(pending);
  } catch (const Cancelled&) {
    throw;
  } catch (...) {
    result.failure = DescribeFileFailure(std::current_exception(), report_name(input_path),
                                         report_name(output_path));
  }
  return result;
}

}  // namespace quendry
