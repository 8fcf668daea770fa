#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fsio/journal_record.h"
#include "fsio/undo_limit.h"
#include "fsio/unique_fd.h"

namespace quendry {

// The files of a run's folder: what ran and when, the records of the files it replaced (one
// line each, as they were replaced), and the sum written when it ended.
inline constexpr const char* kRunHeaderName = "run";
inline constexpr const char* kRunRecordsName = "records";
inline constexpr const char* kRunSumName = "sum";

struct RunSummary {
  std::string id;       // the run's folder name; ids sort as the runs started
  std::string time;     // when it started, local time
  std::string command;  // as it was typed
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;  // of the replaced files it keeps
  bool in_progress = false;
};

// The runs the folder holds, oldest first; a folder that is not a private one of the user's
// is left out.
std::vector<RunSummary> ListRuns(int runs_folder);

// Calls `visit` with each record of a run, in the order they were made, or the last made
// first; a line cut short (a run killed while writing it) is left out. Memory stays small
// whatever the number of records. Throws FileError (read stage).
enum class RecordOrder { kAsMade, kLastFirst };
void VisitRunRecords(int run_folder, RecordOrder order,
                     const std::function<void(const JournalRecord&)>& visit);

// Removes a run and what it keeps, unless it is in progress. Returns whether it went.
bool RemoveRun(int runs_folder, const std::string& id);

// Removes the oldest runs until, with one more run, the limit is kept. Runs in progress
// stay.
void PruneRuns(int runs_folder, const UndoLimit& limit);

// Whether a run still in progress holds the run's folder (its lock).
bool RunInProgress(int run_folder);

}  // namespace quendry
