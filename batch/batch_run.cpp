#include "batch/batch_run.h"

#include <cerrno>
#include <exception>
#include <new>
#include <optional>
#include <utility>

#include "base/file_error.h"
#include "base/stop_yield.h"
#include "batch/file_failure.h"
#include "batch/streamed_output.h"
#include "engine/text_refused.h"
#include "fsio/file_place.h"
#include "text/message_name.h"

namespace quendry {
namespace {

// Buffered results that may wait for their turn, per worker.
constexpr std::size_t kBufferedPerWorker = 4;

}  // namespace

BatchRun::BatchRun(OutputPlacement* placement, const OperationRequest& request,
                   const std::vector<std::unique_ptr<FileProcessor>>& processors, RunInputs& inputs,
                   std::stop_token stop, StandardInput standard_input, const FileDiffer* differ)
    : placement_(placement),
      request_(request),
      processors_(processors),
      inputs_(inputs),
      processed_in_place_(inputs),
      stop_(std::move(stop)),
      standard_input_(standard_input),
      differ_(differ),
      run_(processors.size(),
           [this](std::size_t worker, std::size_t entry) { Work(worker, entry); }) {}

std::vector<std::size_t> BatchRun::Add(const ListedFile& input) {
  std::string output = placement_ == nullptr ? "" : placement_->PathFor(input);
  std::vector<std::size_t> dependencies;
  if (placement_ == nullptr) {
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
                                const std::string& output) {
  FileResult result;
  StopYield yield(stop_);
  try {
    if (stop_.stop_requested()) throw Cancelled();
    if (placement_ == nullptr) {
      result.outcome = Buffer(processor, input, input.path, yield, result);
    } else {
      // The input's folder is held from here on: in place, the result lands in it whatever
      // becomes of its path meanwhile.
      FilePlace source = PlaceOf(input.path, FileError::Stage::kRead);
      InputFile file(source);
      RunInputs::EntryGuard guard(inputs_, input.path, file.identity());
      // With -o each entry is processed, as the window processes each of its list.
      const ProcessedInPlace::Visit visit =
          placement_->in_place() ? processed_in_place_.Take(input.path) : ProcessedInPlace::Visit();
      if (visit.again) {
        result.skipped = SkipReason::kDuplicate;
        return result;
      }
      // The input's folder goes on as the target's in place, and is let go otherwise.
      FilePlace target = placement_->Prepare(input, std::move(source));
      result.outcome = processor.Process(file, std::move(target), output, request_, yield, &guard);
      processed_in_place_.Ran(visit, input.path);
    }
  } catch (const Cancelled&) {
    result.stopped = true;
  } catch (const TextRefused& refused) {
    // A folder holds pictures and archives beside text; named on its own, it fails.
    if (input.in_tree()) {
      result.skipped =
          refused.kind() == TextRefused::Kind::kBinary ? SkipReason::kBinary : SkipReason::kUtf32;
    } else {
      result.failure = refused.what();
    }
  } catch (...) {
    FileFailure failure = DescribeFileFailure(std::current_exception(), MessageName(output));
    result.failure = std::move(failure.text);
    result.output_failed = failure.about_output;
    result.short_of_descriptors = failure.error_number == EMFILE || failure.error_number == ENFILE;
  }
  return result;
}

InputFile BatchRun::OpenInput(const std::string& source_path) const {
  return source_path == kStandardInput && standard_input_.copy != nullptr
             ? InputFile(standard_input_.copy->Reopen())
             : InputFile(source_path);
}

FileOutcome BatchRun::Buffer(FileProcessor& processor, const ListedFile& input,
                             const std::string& source_path, YieldHook& yield,
                             FileResult& result) const {
  if (source_path == kStandardInput && standard_input_.stream != nullptr) {
    StreamedOutput streamed(*standard_input_.out);
    return processor.ProcessStream(*standard_input_.stream, streamed, request_, yield);
  }
  InputFile file = OpenInput(source_path);
  auto buffered = std::make_shared<TemporaryFile>();
  const FileOutcome outcome = processor.ProcessInto(file, *buffered, request_, yield);
  if (differ_ != nullptr) {
    result.buffered = Diff(processor, input, source_path, *buffered, outcome, yield);
  } else if (outcome.written) {
    result.buffered = std::move(buffered);
  }
  return outcome;
}

std::shared_ptr<TemporaryFile> BatchRun::Diff(FileProcessor& processor, const ListedFile& input,
                                              const std::string& source_path,
                                              const TemporaryFile& result,
                                              const FileOutcome& outcome, YieldHook& yield) const {
  const Operation operation = request_.operation;
  TemporaryFile kept_lines;
  bool any_kept = false;
  if (operation == Operation::kKeepText) {
    InputFile again = OpenInput(source_path);
    any_kept = processor.ProcessInto(again, kept_lines, KeptLinesRequest(request_), yield).written;
  }
  InputFile source = OpenInput(source_path);
  std::optional<InputFile> result_file;
  if (outcome.written) result_file.emplace(result.Reopen());
  std::optional<InputFile> kept_file;
  if (any_kept) kept_file.emplace(kept_lines.Reopen());
  auto diff = std::make_shared<TemporaryFile>();
  differ_->Write(input.path, operation, outcome.reading,
                 {source, result_file ? &*result_file : nullptr, kept_file ? &*kept_file : nullptr},
                 yield, *diff);
  return diff->started() ? std::move(diff) : nullptr;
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
        if (placement_ != nullptr && processors_.size() > 1) tracker_.Forget(entry);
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
