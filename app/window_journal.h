#pragma once

#include <memory>
#include <string>

#include "fsio/run_journal.h"

namespace quendry {

// The journal of one window run, so that `quendry-cli undo` can take it back. The window
// says nothing of it: without a journal to be had (or with QUENDRY_UNDO_LIMIT at 0), the
// run goes on as it would, and returns none.
std::unique_ptr<RunJournal> StartWindowJournal(const std::string& output_folder);

}  // namespace quendry
