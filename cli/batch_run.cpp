/*
 * Runs the listed inputs through one processor per worker and gathers one result per entry. Add
 * works out an entry's output path and, with several workers, the earlier entries it must wait
 * for. It then hands the entry to the ordered run, whose workers call Work. Finish reports the
 * results in list order and sums them. The entry deque is shared by the adding thread, the workers
 * and Finish, so each access takes entries_mutex_.
 */
#include "cli/batch_run.h"

#include <exception>
#include <utility>

#include "cli/message_name.h"
#include "cli/stop_yield.h"
#include "engine/file_error.h"

namespace quendry {

// Work uses its worker index to pick the processor with the same index, so the run has as many
// workers as there are processors.
BatchRun::BatchRun(OutputPlacement& placement, const OperationRequest& request,
                   const std::vector<std::unique_ptr<FileProcessor>>& processors, RunInputs& inputs,
                   std::stop_token stop)
    : placement_(placement),
      request_(request),
      processors_(processors),
      inputs_(inputs),
      stop_(std::move(stop)),
      run_(processors.size(),
           [this](std::size_t worker, std::size_t entry) { Work(worker, entry); }) {}

void BatchRun::Add(const ListedFile& input) {
  std::string output = placement_.PathFor(input);
  // With one worker the list order alone keeps every dependency.
  std::vector<std::size_t> dependencies;
  if (processors_.size() > 1) {
    // The tracker gets the identities of both the file read and the file written, and returns the
    // indexes of the earlier entries this one must wait for.
    dependencies = tracker_.Add({identifier_.Identify(input.path), identifier_.Identify(output)});
  }
  {
    // The entry is stored before run_.Add because a worker may start on it at once and looks it up
    // by index.
    std::lock_guard lock(entries_mutex_);
    entries_.push_back({input, std::move(output), FileResult()});
  }
  run_.Add(dependencies);
}

FileResult BatchRun::ProcessOne(FileProcessor& processor, const ListedFile& input,
                                const std::string& output) {
  FileResult result;
  StopYield yield(stop_);
  RunInputs::EntryGuard guard(inputs_, input.path);
  try {
    // If a stop was requested before the entry began, the entry ends as stopped and its output is
    // never prepared.
    if (stop_.stop_requested()) throw Cancelled();
    const PreparedOutput prepared = placement_.Prepare(input);
    result.outcome = processor.Process(input.path, prepared.path, request_, yield, &guard);
  } catch (const Cancelled&) {
    result.stopped = true;
  } catch (const InputTargetRefused&) {
    // The entry is what failed; its target is named as the other input, the way messages
    // name the target.
    result.failure = InputTargetRefused::kReason + MessageName(output);
  } catch (const FileError& failure) {
    result.failure = failure.what();
    result.output_failed = failure.stage() == FileError::Stage::kWrite;
  } catch (const std::exception& failure) {
    result.failure = failure.what();
    if (result.failure.empty()) result.failure = "unknown failure";
  } catch (...) {
    result.failure = "unknown failure";
  }
  return result;
}

void BatchRun::Work(std::size_t worker, std::size_t entry) {
  ListedFile input;
  std::string output;
  {
    // The entry is copied under the lock, so processing runs without the lock while Add keeps
    // growing the deque.
    std::lock_guard lock(entries_mutex_);
    input = entries_[entry].input;
    output = entries_[entry].output;
  }
  FileResult result = ProcessOne(*processors_[worker], input, output);
  std::lock_guard lock(entries_mutex_);
  entries_[entry].result = std::move(result);
}

BatchTotals BatchRun::Finish(
    const std::function<void(std::size_t entry, const FileResult&)>& file_done) {
  BatchTotals totals;
  run_.Finish([&](std::size_t entry) {
    FileResult result;
    {
      std::lock_guard lock(entries_mutex_);
      result = entries_[entry].result;
    }
    // Stopped entries still reach file_done, but they count in no total.
    if (result.stopped) {
      file_done(entry, result);
      return;
    }
    ++totals.files;
    // Failed, written and empty exclude each other, so files is their sum. The byte and line
    // counts are added for every entry that was not stopped.
    if (!result.failure.empty()) {
      ++totals.failed;
    } else if (result.outcome.written) {
      ++totals.written;
    } else {
      ++totals.empty;
    }
    totals.bytes_read += result.outcome.bytes_read;
    totals.bytes_written += result.outcome.bytes_written;
    totals.lines_removed += result.outcome.lines_removed;
    totals.lines_changed += result.outcome.lines_changed;
    file_done(entry, result);
  });
  return totals;
}

}  // namespace quendry
