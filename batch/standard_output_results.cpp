/*
 * Processes one entry of a run to standard output. Standard input, when a stream is given for it,
 * goes straight out through StreamedOutput. Any other input is processed into a shared temporary
 * file, which the result keeps only when something was written.
 */
#include "batch/standard_output_results.h"

#include <memory>
#include <utility>

#include "batch/streamed_output.h"

namespace quendry {

void StandardOutputResults::Process(FileProcessor& processor, const ListedFile& input,
                                    const std::string&, YieldHook& yield, FileResult& result) {
  if (input.path == kStandardInput && standard_input_.stream != nullptr) {
    StreamedOutput streamed(*standard_input_.out);
    result.outcome = processor.ProcessStream(*standard_input_.stream, streamed, request_, yield);
    return;
  }
  InputFile file = standard_input_.Open(input.path);
  auto buffered = std::make_shared<TemporaryFile>();
  result.outcome = processor.ProcessInto(file, *buffered, request_, yield);
  if (result.outcome.written) result.buffered = std::move(buffered);
}

}  // namespace quendry
