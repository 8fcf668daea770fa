#include "cli/run_cli.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "base/file_error.h"
#include "base/stop_yield.h"
#include "batch/batch_run.h"
#include "batch/diff_results.h"
#include "batch/diff_style.h"
#include "batch/file_diff.h"
#include "batch/memory_room.h"
#include "batch/output_placement.h"
#include "batch/placed_results.h"
#include "batch/standard_input.h"
#include "batch/standard_output_results.h"
#include "cli/cli_options.h"
#include "cli/command_text.h"
#include "cli/history_commands.h"
#include "cli/name_list.h"
#include "cli/progress_bar.h"
#include "cli/undo_limit_setting.h"
#include "cli/usage_error.h"
#include "filelist/input_list.h"
#include "filelist/skip_reason.h"
#include "fsio/byte_source.h"
#include "fsio/descriptor_stream.h"
#include "fsio/istream_source.h"
#include "fsio/run_inputs.h"
#include "fsio/run_journal.h"
#include "fsio/runs_folder.h"
#include "fsio/temporary_file.h"
#include "text/locale_text.h"
#include "text/message_name.h"
#include "text/text_encoding.h"

namespace quendry {
namespace {

void RequireFolder(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
    throw UsageError("-o: " + QuotedMessageName(path) + " is not an existing folder");
  }
}

// One processor per worker; the first one also checks the encoding. Short of memory, fewer
// workers, down to one.
std::vector<std::unique_ptr<FileProcessor>> MakeProcessors(const CliOptions& options,
                                                           std::size_t count) {
  std::vector<std::unique_ptr<FileProcessor>> processors;
  const BinaryFiles binary_files =
      options.binary_as_text ? BinaryFiles::kProcessAsBytes : BinaryFiles::kRefuse;
  try {
    const std::string resolved = ResolveEncodingName(options.encoding);
    for (std::size_t i = 0; i < count; ++i) {
      if (i > 0 && !HasRoomFor(kRoomBesideAWorker)) break;
      try {
        processors.push_back(
            std::make_unique<FileProcessor>(resolved, FileProcessor::kBlockSize, binary_files));
        // A large file takes a second core for its writes when the run may use one.
        processors.back()->WriteLargeOutputsInBackground(count > 1);
        // In place, a file the run would not change keeps its inode, times and attributes.
        processors.back()->LeaveUnchangedFiles(options.in_place);
        processors.back()->KeepReplacedFilesAs(options.backup_suffix);
        // The diff shows each text as it was read, so every reading is decided.
        processors.back()->DecideEveryReading(options.diff);
      } catch (const std::bad_alloc&) {
        if (processors.empty()) throw;
        break;
      }
    }
  } catch (const std::invalid_argument& error) {
    throw UsageError(std::string("--encoding: ") + error.what());
  }
  return processors;
}

// Standard input can be read once, and only into standard output.
void CheckStandardInput(const CliOptions& options, const std::vector<std::string>& paths) {
  const auto count = std::count(paths.begin(), paths.end(), kStandardInput);
  if (count == 0) return;
  if (options.files_from == kStandardInput) {
    throw UsageError("-: standard input cannot be both the --files-from list and an input");
  }
  if (!options.output_folder.empty() || options.in_place) {
    throw UsageError("-: standard input needs standard output (no -o or -i)");
  }
  if (count > 1) throw UsageError("-: standard input can be given only once");
}

// not_listed: the paths the listing could not follow, each already a failure line.
std::string SummaryLine(const BatchTotals& totals, std::size_t not_listed, const SkipTally& skipped,
                        double seconds) {
  std::ostringstream line;
  line.precision(2);
  line << "quendry-cli: " << totals.files << (totals.files == 1 ? " file: " : " files: ")
       << totals.written << " written, ";
  if (totals.unchanged > 0) line << totals.unchanged << " unchanged, ";
  line << totals.empty << " empty, " << totals.failed << " failed";
  if (not_listed > 0) line << ", " << not_listed << " not listed";
  if (skipped.Total() > 0) line << ", " << skipped.Total() << " skipped: " << skipped.Text();
  line << "; " << totals.lines_removed
       << (totals.lines_removed == 1 ? " line removed, " : " lines removed, ")
       << totals.lines_changed << " changed; " << totals.bytes_read << " bytes read, "
       << totals.bytes_written << " bytes written; " << std::fixed << seconds << " seconds";
  return line.str();
}

// The line -v prints for an entry a walk skipped.
std::string SkippedLine(const std::string& path, SkipReason reason) {
  return "quendry-cli: " + MessageName(path) + ": skipped (" + std::string(SkipReasonName(reason)) +
         ")";
}

std::string StatsLine(const std::string& input, const FileOutcome& outcome) {
  std::ostringstream line;
  line << "quendry-cli: " << MessageName(input) << ": " << outcome.lines_read
       << (outcome.lines_read == 1 ? " line read, " : " lines read, ") << outcome.lines_removed
       << " removed, " << outcome.lines_changed << " changed; " << outcome.bytes_read
       << " bytes read, " << outcome.bytes_written << " bytes written";
  if (outcome.unchanged) line << ", unchanged";
  return line.str();
}

// Why a write to `out` failed, once what it holds is flushed; nothing while every write went
// through. Call right after writing: the reason is the last failure the system gave.
std::optional<std::string> WriteFailure(std::ostream& out) {
  out.flush();
  if (out) return std::nullopt;
  return std::strerror(errno != 0 ? errno : EIO);
}

std::string OutputFailureLine(const std::string& reason) {
  return "quendry-cli: standard output: " + reason;
}

// None when the results go to standard output.
std::optional<OutputPlacement> PlacementFor(const CliOptions& options) {
  if (options.in_place) {
    return std::optional<OutputPlacement>(std::in_place, OutputPlacement::Kind::kInPlace, "");
  }
  if (options.output_folder.empty()) return std::nullopt;
  RequireFolder(options.output_folder);
  try {
    return std::optional<OutputPlacement>(
        std::in_place,
        options.keep_tree ? OutputPlacement::Kind::kTree : OutputPlacement::Kind::kOutputFolder,
        options.output_folder);
  } catch (const FileError& error) {
    throw UsageError("-o: " + QuotedMessageName(options.output_folder) + ": " + error.what());
  }
}

// A folder walk never enters the journal of runs (in place over a home folder with --hidden,
// say): its files are the old files that undo puts back.
WalkRules WalkLeavingTheJournalAlone(WalkRules walk) {
  struct stat runs {};
  if (stat(RunsFolderPath().c_str(), &runs) == 0) {
    walk.left_alone.emplace_back(runs.st_dev, runs.st_ino);
  }
  return walk;
}

bool IsTerminal(const std::ios& stream, const std::ios& standard, int fd) {
  return &stream == &standard && isatty(fd) == 1;
}

// std::cin is read from its descriptor as its bytes arrive, so that a stop ends a wait for
// them; any other stream as it is.
std::unique_ptr<ByteSource> StandardInputSource(std::istream& in, std::stop_token stop) {
  if (&in == &std::cin) return std::make_unique<DescriptorStream>(STDIN_FILENO, std::move(stop));
  return std::make_unique<IstreamSource>(in);
}

// The PATH arguments, then the names of the --files-from list. Without either, a piped
// standard input.
std::vector<std::string> InputPaths(const CliOptions& options, std::istream& in,
                                    const std::function<ByteSource&()>& standard_input,
                                    std::stop_token stop) {
  if (options.paths.empty() && !options.files_from) {
    if (IsTerminal(in, std::cin, STDIN_FILENO)) {
      throw UsageError("PATH is required (or pipe text into standard input)");
    }
    return {std::string(kStandardInput)};
  }
  std::vector<std::string> paths = options.paths;
  if (options.files_from) {
    std::vector<std::string> names =
        ReadNameList(*options.files_from, standard_input(), options.null_terminated ? '\0' : '\n',
                     std::move(stop));
    // In a list, "-" is a file of that name.
    for (std::string& name : names) {
      if (name == kStandardInput) name = "./-";
    }
    paths.insert(paths.end(), std::make_move_iterator(names.begin()),
                 std::make_move_iterator(names.end()));
  }
  return paths;
}

// The journal that lets `undo` take the run back, for runs that may replace files. One that
// is required and cannot be had refuses the run: then there is none, and `refused` is set.
std::unique_ptr<RunJournal> StartJournal(const CliOptions& options, const std::string& command,
                                         std::ostream& err, bool& refused) {
  refused = false;
  const UndoLimit limit = UndoLimitSetting();
  if (!options.undo || limit.runs == 0 || limit.bytes == 0) return nullptr;
  std::unique_ptr<RunJournal> journal =
      RunJournal::Start(RunsFolderPath(), command, limit, options.undo_required);
  if (options.undo_required && !journal->unavailable().empty()) {
    err << "quendry-cli: undo: " << journal->unavailable() << "; nothing done (--undo-required)\n";
    refused = true;
    return nullptr;
  }
  return journal;
}

int Run(const CliOptions& options, const std::string& command, std::istream& in, std::ostream& out,
        std::ostream& err, std::stop_token requested_stop) {
  // The run stops when asked to, and when standard output takes no more.
  std::stop_source halt;
  const std::stop_callback pass_on(requested_stop, [&halt] { halt.request_stop(); });
  const std::stop_token stop = halt.get_token();
  // A dry run only needs the encoding checked.
  const std::vector<std::unique_ptr<FileProcessor>> processors =
      MakeProcessors(options, options.dry_run ? 1 : options.jobs);
  std::optional<OutputPlacement> placement = PlacementFor(options);
  const bool to_standard_output = !placement.has_value() || options.diff;
  // Made only when standard input is read: its wake pipe takes two descriptors.
  std::unique_ptr<ByteSource> standard_input_source;
  const auto standard_input_bytes = [&]() -> ByteSource& {
    if (!standard_input_source) standard_input_source = StandardInputSource(in, stop);
    return *standard_input_source;
  };
  const std::vector<std::string> paths = InputPaths(options, in, standard_input_bytes, stop);
  CheckStandardInput(options, paths);
  std::unique_ptr<RunJournal> journal;
  if (placement && !options.diff && !options.dry_run) {
    bool refused = false;
    journal = StartJournal(options, command, err, refused);
    if (refused) return kExitSomeFileFailed;
    for (const auto& processor : processors) processor->JournalReplacedFiles(journal.get());
  }
  const auto start = std::chrono::steady_clock::now();
  const OperationRequest request{
      options.operation,
      options.conditions.empty() ? std::string() : options.conditions.front(),
      options.line_number,
      options.line_ends,
      options.letter_case,
      options.conditions.empty()
          ? std::vector<std::string>()
          : std::vector<std::string>(options.conditions.begin() + 1, options.conditions.end()),
      options.syntax,
      options.replacement};
  // The whole list is made before the first write, so no file this run creates becomes one
  // of its inputs, whatever the number of jobs.
  RunInputs run_inputs;
  StopYield stop_yield(stop);
  const InputList listed = ListInputFiles(paths, WalkLeavingTheJournalAlone(options.walk),
                                          stop_yield, options.dry_run ? nullptr : &run_inputs);
  const InputListing& inputs = listed.files;
  for (const std::string& failure : listed.failures) err << "quendry-cli: " << failure << '\n';
  SkipTally skipped;
  for (const SkippedEntry& entry : listed.skipped) {
    skipped.Add(entry.reason);
    if (options.verbose || options.stats) err << SkippedLine(entry.path, entry.reason) << '\n';
  }
  if (inputs.empty() && !options.walk.includes.empty() && &err == &std::cerr &&
      isatty(STDERR_FILENO) == 1) {
    err << "quendry-cli: hint: no file matched --include; a GLOB without '/' matches names, "
           "one with '/' the path below the folder argument\n";
  }
  const int listed_status = listed.failures.empty() ? kExitDone : kExitSomeFileFailed;
  if (options.dry_run) {
    const char end = options.null_terminated ? '\0' : '\n';
    // A person reads a terminal: names with control characters are quoted as messages do.
    const bool quoted = !options.null_terminated && IsTerminal(out, std::cout, STDOUT_FILENO);
    for (std::size_t i = 0; i < inputs.size() && out; ++i) {
      const std::string path = inputs[i].path;
      out << (quoted ? MessageName(path) : path) << end;
    }
    if (const std::optional<std::string> failure = WriteFailure(out)) {
      err << OutputFailureLine(*failure) << '\n';
      return kExitSomeFileFailed;
    }
    return listed_status;
  }

  // Standard input streams while it is the entry being reported; elsewhere, and for a diff
  // that reads it twice, it is read whole before any file.
  std::unique_ptr<TemporaryFile> standard_input_copy;
  StandardInput standard_input;
  if (std::find(paths.begin(), paths.end(), kStandardInput) != paths.end()) {
    if (paths.front() == kStandardInput && !options.diff) {
      standard_input = {nullptr, &standard_input_bytes(), &out};
    } else {
      standard_input_copy = std::make_unique<TemporaryFile>();
      try {
        standard_input_copy->Fill(standard_input_bytes());
      } catch (const FileError& failure) {
        err << "quendry-cli: -: " << failure.what() << '\n';
        return kExitSomeFileFailed;
      }
      standard_input.copy = standard_input_copy.get();
    }
  }
  // The diff previews any placement, and writes nothing.
  const FileDiffer differ(
      DiffStyle{UsesColor(options.color, IsTerminal(out, std::cout, STDOUT_FILENO))});
  std::unique_ptr<ResultSink> sink;
  if (options.diff) {
    sink = std::make_unique<DiffResults>(differ, request, standard_input);
  } else if (placement) {
    sink = std::make_unique<PlacedResults>(*placement, request, run_inputs);
  } else {
    sink = std::make_unique<StandardOutputResults>(request, standard_input);
  }
  BatchRun batch(*sink, processors, stop);
  bool copies_failed = false;
  // No bar between results shown on the same terminal.
  const bool results_on_terminal = to_standard_output && IsTerminal(out, std::cout, STDOUT_FILENO);
  const bool err_is_terminal = IsTerminal(err, std::cerr, STDERR_FILENO);
  ProgressBar progress(err, err_is_terminal && !results_on_terminal, inputs.size());
  std::size_t next_input = 0;
  const auto next = [&]() -> std::optional<ListedFile> {
    if (next_input == inputs.size()) return std::nullopt;
    return inputs[next_input++];
  };
  std::optional<std::string> output_failure;  // why standard output took no more
  const auto output_failed = [&](const std::string& reason) {
    output_failure = reason;
    progress.PrintLine(OutputFailureLine(reason));
    halt.request_stop();
  };
  const auto file_done = [&](std::size_t entry, const ListedFile& input, const FileResult& result) {
    // The run is stopping: what the entries still coming say is beside the point.
    if (output_failure) return;
    // A result streamed there failed on its way out.
    if (!out) {
      output_failed(result.failure.empty() ? std::strerror(EIO) : result.failure);
      return;
    }
    if (!result.failure.empty()) {
      // Name the file the failure concerns: the output when writing failed.
      const std::string path =
          result.output_failed && sink->places_files() ? sink->OutputFor(input) : input.path;
      progress.PrintLine("quendry-cli: " + MessageName(path) + ": " + result.failure);
    } else if (result.skipped) {
      skipped.Add(*result.skipped);
      if (options.verbose || options.stats) {
        progress.PrintLine(SkippedLine(input.path, *result.skipped));
      }
    } else if (options.stats && !result.stopped) {
      progress.PrintLine(StatsLine(input.path, result.outcome));
    }
    if (result.buffered != nullptr) {
      try {
        result.buffered->CopyTo(out);
        if (const std::optional<std::string> failure = WriteFailure(out)) {
          output_failed(*failure);
          return;
        }
      } catch (const FileError& failure) {
        progress.PrintLine("quendry-cli: " + MessageName(input.path) + ": " + failure.what());
        copies_failed = true;
      }
    }
    if (journal) {
      if (const std::string notice = journal->TakeNotice(); !notice.empty()) {
        progress.PrintLine("quendry-cli: undo: " + notice);
      }
    }
    // Written, but without all of the replaced file's access: said, not failed.
    if (placement && !result.outcome.warning.empty()) {
      progress.PrintLine("quendry-cli: " + MessageName(placement->PathFor(input)) + ": " +
                         result.outcome.warning);
    }
    progress.SetDone(entry + 1);
  };
  const BatchTotals totals = batch.Run(next, file_done);
  if (!output_failure) {
    if (const std::optional<std::string> failure = WriteFailure(out)) output_failed(*failure);
  }
  progress.Clear();
  if (placement) placement->RemoveEmptyMadeFolders();
  // Stopped: some files were left out, and there is nothing to sum up.
  if (stop.stop_requested()) return kExitSomeFileFailed;
  // Results on standard output make a pipeline, whose standard error is a log rather than
  // a person waiting for the sum.
  if (!options.quiet && (placement || err_is_terminal)) {
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    err << SummaryLine(totals, listed.failures.size(), skipped, elapsed.count()) << '\n';
  }
  return totals.failed > 0 || copies_failed ? kExitSomeFileFailed : listed_status;
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err, std::stop_token stop) {
  try {
    if (const std::optional<int> status = RunHistoryCommand(args, out, err, stop)) {
      // A list of runs lost on the way is no success either.
      if (const std::optional<std::string> failure = WriteFailure(out)) {
        err << OutputFailureLine(*failure) << '\n';
        return kExitSomeFileFailed;
      }
      return *status;
    }
    const std::optional<CliOptions> options = ParseCliOptions(args, LocaleCharset(), out);
    if (!options) {
      // The help or the version was asked for: lost on the way, it is no success.
      if (const std::optional<std::string> failure = WriteFailure(out)) {
        err << OutputFailureLine(*failure) << '\n';
        return kExitSomeFileFailed;
      }
      return kExitDone;
    }
    return Run(*options, CommandText("quendry-cli", args), in, out, err, std::move(stop));
  } catch (const Cancelled&) {
    return kExitSomeFileFailed;  // stopped while listing
  } catch (const std::bad_alloc&) {
    // Whatever was written is whole; the files not reached are said to be left out.
    err << "quendry-cli: out of memory\n";
    return kExitSomeFileFailed;
  } catch (const UsageError& error) {
    err << "quendry-cli: " << error.what() << "\nTry 'quendry-cli --help' for more information.\n";
    return kExitUsage;
  }
}

}  // namespace quendry
