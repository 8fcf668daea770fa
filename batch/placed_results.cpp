#include "batch/placed_results.h"

#include <utility>

#include "batch/run_entry.h"
#include "text/message_name.h"

namespace quendry {

void PlacedResults::Process(FileProcessor& processor, const ListedFile& input,
                            const std::string& output, YieldHook& yield, FileResult& result) {
  // With -o each entry is processed, as the window processes each of its list.
  const ProcessedInPlace::Visit visit =
      placement_.in_place() ? processed_in_place_.Take(input.path) : ProcessedInPlace::Visit();
  if (visit.again) {
    result.skipped = SkipReason::kDuplicate;
    return;
  }
  // The input's folder goes on as the target's in place, and is let go otherwise.
  const TargetPlace target = [&](FilePlace source) {
    return placement_.Prepare(input, std::move(source));
  };
  // A file the list reaches again is put in place at once: the next visit looks for it there.
  EntryResult entry = RunEntry(processor, input.path, output, MessageName, target, request_,
                               inputs_, yield, !visit.repeated);
  result.outcome = std::move(entry.outcome);
  result.pending = std::move(entry.pending);
  if (entry.failure) {
    NoteFailure(*entry.failure, input, result);
    return;
  }
  processed_in_place_.Ran(visit, input.path);
}

}  // namespace quendry
