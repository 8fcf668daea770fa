/*
 * Starts an undo journal for a window run, or returns null when the undo limit turns journals off
 * or no journal can be had.
 */
#include "app/window_journal.h"

#include <cstdlib>
#include <optional>

#include "fsio/runs_folder.h"
#include "fsio/undo_limit.h"

namespace quendry {

std::unique_ptr<RunJournal> StartWindowJournal(const std::string& output_folder) {
  const char* setting = std::getenv("QUENDRY_UNDO_LIMIT");
  // An unset or unparsable QUENDRY_UNDO_LIMIT falls back to the default limit.
  const UndoLimit limit =
      setting == nullptr ? UndoLimit() : ParseUndoLimit(setting).value_or(UndoLimit());
  // A run count or byte budget of zero means no journal.
  if (limit.runs == 0 || limit.bytes == 0) return nullptr;
  std::unique_ptr<RunJournal> journal =
      RunJournal::Start(RunsFolderPath(), "quendry (window) into " + output_folder, limit, false);
  // A journal that reports itself unavailable is dropped.
  if (!journal->unavailable().empty()) return nullptr;
  return journal;
}

}  // namespace quendry
