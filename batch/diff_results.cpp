/*
 * Computes each input's diff without writing a file. The processor runs over a captured copy of
 * the input, and the same bytes are rewound for a keep-lines pass and then for the differ.
 */
#include "batch/diff_results.h"

#include <memory>
#include <optional>
#include <utility>

#include "fsio/captured_source.h"

namespace quendry {

void DiffResults::Process(FileProcessor& processor, const ListedFile& input, const std::string&,
                          YieldHook& yield, FileResult& result) {
  InputFile file = standard_input_.Open(input.path);
  CapturedSource text(file);
  TemporaryFile processed;
  result.outcome = processor.ProcessInto(text, processed, request_, yield);
  const Operation operation = request_.operation;
  TemporaryFile kept_lines;
  bool any_kept = false;
  if (operation == Operation::kKeepText) {
    text.Rewind();
    // For kKeepText, a second pass that keeps the lines containing the text tells the differ which
    // input lines the result kept.
    any_kept = processor.ProcessInto(text, kept_lines, KeptLinesRequest(request_), yield).written;
  }
  text.Rewind();
  std::optional<InputFile> result_file;
  if (result.outcome.written) result_file.emplace(processed.Reopen());
  std::optional<InputFile> kept_file;
  if (any_kept) kept_file.emplace(kept_lines.Reopen());
  auto diff = std::make_shared<TemporaryFile>();
  differ_.Write(input.path, operation, result.outcome.reading,
                {text, result_file ? &*result_file : nullptr, kept_file ? &*kept_file : nullptr},
                yield, *diff);
  // The differ writes nothing when no line or line end changed, so buffered stays unset for an
  // unchanged input.
  if (diff->started()) result.buffered = std::move(diff);
}

}  // namespace quendry
