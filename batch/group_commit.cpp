#include "batch/group_commit.h"

#include <exception>
#include <utility>

#include "base/file_error.h"
#include "fsio/sync_together.h"

namespace quendry {
namespace {

// The entry fails as it would have, had its processing thrown; its result is dropped.
void Fail(const CommitItem& item, std::exception_ptr failure) {
  item.result.pending.reset();
  item.result.outcome = FileOutcome();
  NoteFailure(std::move(failure), item.input, item.output, item.result);
}

// Renames the prepared result over its target; synced: its bytes are durable already.
void Place(const CommitItem& item, bool synced) {
  PendingResult& pending = *item.result.pending;
  try {
    pending.writer->Place(synced);
    pending.guard.AfterCommit(pending.output_path);
    item.result.outcome.warning = pending.writer->warning();
  } catch (...) {
    Fail(item, std::current_exception());
    return;
  }
  item.result.pending.reset();
}

}  // namespace

bool PrepareCommit(const CommitItem& item) {
  PendingResult* const pending = item.result.pending.get();
  if (pending == nullptr) return false;
  try {
    pending->writer->Prepare(&pending->guard);
  } catch (...) {
    Fail(item, std::current_exception());
    return false;
  }
  if (pending->writer->ReplacesFile()) return true;
  // A new file: named already, or synced and named by itself where it has a name to move.
  Place(item, false);
  return false;
}

void CommitTogether(const std::vector<CommitItem>& items) {
  std::vector<int> unsynced;
  std::vector<const CommitItem*> waiting;
  for (const CommitItem& item : items) {
    if (item.result.pending == nullptr) continue;
    unsynced.push_back(item.result.pending->writer->descriptor());
    waiting.push_back(&item);
  }
  const std::vector<int> errors = SyncTogether(unsynced);
  for (std::size_t i = 0; i < waiting.size(); ++i) {
    if (errors[i] != 0) {
      Fail(*waiting[i],
           std::make_exception_ptr(FileError::FromErrno(FileError::Stage::kWrite, errors[i])));
    } else {
      Place(*waiting[i], true);
    }
  }
}

}  // namespace quendry
