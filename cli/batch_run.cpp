#include "cli/batch_run.h"

#include <exception>

#include "cli/file_dependencies.h"
#include "cli/ordered_scheduler.h"
#include "filelist/path_text.h"

namespace quendry {
namespace {

FileResult ProcessOne(FileProcessor& processor, const std::string& input, const std::string& output,
                      const OperationRequest& request) {
  FileResult result;
  NoYield no_yield;
  try {
    result.outcome = processor.Process(input, output, request, no_yield);
  } catch (const std::exception& failure) {
    result.failure = failure.what();
    if (result.failure.empty()) result.failure = "unknown failure";
  } catch (...) {
    result.failure = "unknown failure";
  }
  return result;
}

// With one worker the list order alone keeps every dependency.
std::vector<std::vector<std::size_t>> DependenciesFor(const std::vector<std::string>& inputs,
                                                      const std::vector<std::string>& outputs,
                                                      std::size_t workers) {
  if (workers <= 1) return std::vector<std::vector<std::size_t>>(inputs.size());
  FileIdentifier identifier;
  std::vector<FileAccess> accesses;
  accesses.reserve(inputs.size());
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    accesses.push_back({identifier.Identify(inputs[i]), identifier.Identify(outputs[i])});
  }
  return OrderingDependencies(accesses);
}

}  // namespace

BatchTotals RunBatch(const std::vector<std::string>& inputs, const std::string& output_folder,
                     const OperationRequest& request,
                     const std::vector<std::unique_ptr<FileProcessor>>& processors,
                     const std::function<void(std::size_t entry, const FileResult&)>& file_done) {
  std::vector<std::string> outputs;
  outputs.reserve(inputs.size());
  for (const std::string& input : inputs) outputs.push_back(OutputPathFor(output_folder, input));

  std::vector<FileResult> results(inputs.size());
  BatchTotals totals;
  RunOrdered(
      DependenciesFor(inputs, outputs, processors.size()), processors.size(),
      [&](std::size_t worker, std::size_t entry) {
        results[entry] = ProcessOne(*processors[worker], inputs[entry], outputs[entry], request);
      },
      [&](std::size_t entry) {
        const FileResult& result = results[entry];
        ++totals.files;
        if (!result.failure.empty()) {
          ++totals.failed;
        } else if (result.outcome.written) {
          ++totals.written;
        } else {
          ++totals.empty;
        }
        totals.bytes_read += result.outcome.bytes_read;
        totals.bytes_written += result.outcome.bytes_written;
        file_done(entry, result);
      });
  return totals;
}

}  // namespace quendry
