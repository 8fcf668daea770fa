#include "batch/batch_run.h"

#include <exception>
#include <new>
#include <optional>
#include <utility>

#include "base/cancelled.h"
#include "base/stop_yield.h"
#include "batch/file_failure.h"
#include "batch/standard_input.h"
#include "text/message_name.h"

namespace quendry {
namespace {

// Buffered results that may wait for their turn, per worker.
constexpr std::size_t kBufferedPerWorker = 4;

}  // namespace

BatchRun::BatchRun(ResultSink& sink,
                   const std::vector<std::unique_ptr<FileProcessor>>& processors,
                   std::stop_token stop)
    : sink_(sink),
      processors_(processors),
      stop_(std::move(stop)),
      run_(processors.size(),
           [this](std::size_t worker, std::size_t entry) { Work(worker, entry); }) {}

std::vector<std::size_t> BatchRun::Add(const ListedFile& input) {
  std::string output = sink_.OutputFor(input);
  std::vector<std::size_t> dependencies;
  if (!sink_.places_files()) {
    // Nothing is written, so no entry depends on another for its files; an entry only
    // waits for one a few places before it, which bounds the results waiting their turn.
    const std::size_t look_ahead = kBufferedPerWorker * processors_.size();
    if (added_ >= look_ahead) dependencies.push_back(added_ - look_ahead);
  } else if (processors_.size() > 1) {
    // With one worker the list order alone keeps every dependency.
    dependencies = tracker_.Add({identifier_.Identify(input.path), identifier_.Identify(output)});
  }
  {
    std::lock_guard lock(entries_mutex_);
    entries_.push_back({input, std::move(output), FileResult()});
  }
  ++added_;
  return dependencies;
}

FileResult BatchRun::ProcessOne(FileProcessor& processor, const ListedFile& input,
                                const std::string& output) const {
  FileResult result;
  StopYield yield(stop_);
  try {
    if (stop_.stop_requested()) throw Cancelled();
    sink_.Process(processor, input, output, yield, result);
  } catch (const Cancelled&) {
    result.stopped = true;
  } catch (...) {
    NoteFailure(DescribeFileFailure(std::current_exception(), MessageName(output)), input, result);
  }
  return result;
}

void BatchRun::Work(std::size_t worker, std::size_t entry) {
  FileResult result;
  try {
    ListedFile input;
    std::string output;
    {
      std::lock_guard lock(entries_mutex_);
      input = entries_[entry - first_entry_].input;
      output = entries_[entry - first_entry_].output;
    }
    result = ProcessOne(*processors_[worker], input, output);
    // Other entries hold descriptors this one needs: it waits for fewer to run at once. Its
    // target is as it was; standard input cannot be read again.
    if (result.short_of_descriptors && input.path != kStandardInput &&
        run_.RetryOnFewerWorkers(entry)) {
      return;
    }
  } catch (const std::bad_alloc&) {
    result.failure = kOutOfMemory;
  }
  std::lock_guard lock(entries_mutex_);
  entries_[entry - first_entry_].result = std::move(result);
}

BatchTotals BatchRun::Run(const NextInput& next, const FileDone& file_done) {
  BatchTotals totals;
  const auto next_entry = [&]() -> std::optional<std::vector<std::size_t>> {
    const std::optional<ListedFile> input = next();
    if (!input) return std::nullopt;
    return Add(*input);
  };
  run_.Finish(
      [&](std::size_t entry) {
        Entry done;
        {
          std::lock_guard lock(entries_mutex_);
          done = std::move(entries_.front());
          entries_.pop_front();
          ++first_entry_;
        }
        if (sink_.places_files() && processors_.size() > 1) tracker_.Forget(entry);
        const FileResult& result = done.result;
        if (!result.stopped && !result.skipped) {
          ++totals.files;
          if (!result.failure.empty()) {
            ++totals.failed;
          } else if (result.outcome.unchanged) {
            ++totals.unchanged;
          } else if (result.outcome.written) {
            ++totals.written;
          } else {
            ++totals.empty;
          }
          totals.bytes_read += result.outcome.bytes_read;
          totals.bytes_written += result.outcome.bytes_written;
          totals.lines_removed += result.outcome.lines_removed;
          totals.lines_changed += result.outcome.lines_changed;
        }
        file_done(entry, done.input, result);
      },
      next_entry);
  return totals;
}

}  // namespace quendry
