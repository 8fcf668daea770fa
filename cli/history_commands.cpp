/*
 * Handles the undo and runs subcommands. RunHistoryCommand parses the words after the subcommand,
 * then calls Undo or ListRunsCommand on the runs folder. Undo takes the named run, or the latest
 * run that is over. It records the undo itself as a new journaled run and puts the files back
 * through UndoRun. It removes the old run only when every file was handled. A FileError while
 * reaching the folder or the run is reported on err and gives kExitSomeFileFailed.
 */
#include "cli/history_commands.h"

#include <memory>
#include <utility>

#include "base/file_error.h"
#include "cli/command_text.h"
#include "cli/run_cli.h"
#include "cli/undo_limit_setting.h"
#include "cli/usage_error.h"
#include "fsio/run_history.h"
#include "fsio/run_journal.h"
#include "fsio/runs_folder.h"
#include "fsio/undo_run.h"
#include "text/message_name.h"

namespace quendry {
namespace {

constexpr const char* kUndoHelp =
    "Usage: quendry-cli undo [RUN] [--force] [-q]\n"
    "Takes back the last run (or RUN, as quendry-cli runs lists it) that replaced files: each\n"
    "file is put back as it was. A file changed since that run is left as it is and named,\n"
    "unless --force. The undo is a run too: quendry-cli undo again takes it back.\n"
    "  --force    Put back files changed since the run as well\n"
    "  -q,--quiet No summary line at the end\n";
constexpr const char* kRunsHelp =
    "Usage: quendry-cli runs\n"
    "Lists the runs that can be taken back, oldest first: their id, when they started, the\n"
    "number of files they replaced and their bytes, and the command.\n";

// Options of one undo, filled in by RunHistoryCommand from the words after "undo".
struct UndoRequest {
  std::string run;  // empty: the last one
  bool force = false;
  bool quiet = false;
};

// Every message goes to err behind the program's name, on a line of its own.
void Fail(std::ostream& err, const std::string& message) {
  err << "quendry-cli: " << message << '\n';
}

// The last run that is over.
std::string LastRun(int runs_folder) {
  const std::vector<RunSummary> runs = ListRuns(runs_folder);
  // Walks the list from its back and skips runs still in progress. The result is empty when no run
  // is over.
  for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
    if (!run->in_progress) return run->id;
  }
  return "";
}

// Restored 1, as_it_was 0, left 2, failed 0 gives "quendry-cli: undo ID: 1 file put back, 2 left,
// 0 failed". The "already as it was" part appears only when that count is not zero.
std::string UndoSummary(const std::string& id, const UndoCounts& counts) {
  std::string line = "quendry-cli: undo " + id + ": " + std::to_string(counts.restored) +
                     (counts.restored == 1 ? " file" : " files") + " put back";
  if (counts.as_it_was > 0) line += ", " + std::to_string(counts.as_it_was) + " already as it was";
  line +=
      ", " + std::to_string(counts.left) + " left, " + std::to_string(counts.failed) + " failed";
  return line;
}

int Undo(const UndoRequest& request, std::ostream& err, std::stop_token stop) {
  // The limit is read before the runs folder is opened.
  const UndoLimit limit = UndoLimitSetting();
  const std::string runs_path = RunsFolderPath();
  UniqueFd runs;
  std::string id = request.run;
  UniqueFd run;
  try {
    runs = OpenRunsFolder(runs_path);
    if (id.empty()) id = LastRun(runs.get());
    // Either no run was named and none is over, or the named id was empty.
    if (id.empty()) {
      Fail(err, "undo: no run to take back");
      return kExitSomeFileFailed;
    }
    run = OpenRunForUndo(runs.get(), id);
  } catch (const FileError& failure) {
    Fail(err, std::string("undo: ") + failure.what());
    return kExitSomeFileFailed;
  }
  // The undo is journaled under the command that would repeat it. The journal may be null: it is
  // passed to UndoRun as it is and checked before TakeNotice.
  const std::unique_ptr<RunJournal> journal =
      RunJournal::Start(runs_path, CommandText("quendry-cli", {"undo", id}), limit, false);
  const UndoCounts counts = UndoRun(
      run.get(), request.force, journal.get(),
      [&err](const std::string& path, const std::string& why) {
        Fail(err, MessageName(path) + ": " + why);
      },
      std::move(stop));
  if (journal) {
    if (const std::string notice = journal->TakeNotice(); !notice.empty())
      Fail(err, "undo: " + notice);
  }
  // Taken back whole, the run has nothing left to give; the undo's own run takes it forward
  // again.
  run = UniqueFd();
  // Stopped, the files not reached yet stay to be taken back.
  if (counts.stopped) return kExitSomeFileFailed;
  // The old run is removed only when nothing was left or failed. Otherwise it stays, so a later
  // undo, for example with --force, can take it back.
  if (counts.left == 0 && counts.failed == 0) RemoveRun(runs.get(), id);
  if (!request.quiet) err << UndoSummary(id, counts) << '\n';
  // Any file left or failed makes the exit status kExitSomeFileFailed, even after the summary is
  // printed.
  return counts.left == 0 && counts.failed == 0 ? kExitDone : kExitSomeFileFailed;
}

int ListRunsCommand(std::ostream& out, std::ostream& err) {
  try {
    const UniqueFd runs = OpenRunsFolder(RunsFolderPath());
    for (const RunSummary& run : ListRuns(runs.get())) {
      // Each line shows the id, the start time, the file count as "file" or "files", the bytes and
      // the command as messages show names. A run still in progress is marked.
      out << run.id << "  " << run.time << "  " << run.files
          << (run.files == 1 ? " file  " : " files  ") << run.bytes << " bytes  "
          << MessageName(run.command) << (run.in_progress ? "  (in progress)" : "") << '\n';
    }
  } catch (const FileError& failure) {
    Fail(err, std::string("runs: ") + failure.what());
    return kExitSomeFileFailed;
  }
  return kExitDone;
}

}  // namespace

std::optional<int> RunHistoryCommand(const std::vector<std::string>& args, std::ostream& out,
                                     std::ostream& err, std::stop_token stop) {
  // Any other first word gives nullopt, leaving the arguments to the caller.
  if (args.empty() || (args.front() != "undo" && args.front() != "runs")) return std::nullopt;
  const bool undo = args.front() == "undo";
  UndoRequest request;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Help is printed to out and ends the command as soon as it is met. An argument before it that
    // is not understood throws first.
    if (arg == "-h" || arg == "--help") {
      out << (undo ? kUndoHelp : kRunsHelp);
      return kExitDone;
    }
    if (undo && arg == "--force") {
      request.force = true;
    } else if (undo && (arg == "-q" || arg == "--quiet")) {
      request.quiet = true;
    } else if (undo && request.run.empty() && !arg.starts_with('-') &&
               arg.find('/') == std::string::npos && arg != "." && arg != "..") {
      request.run = arg;
    } else {
      throw UsageError(args.front() + ": " + QuotedMessageName(arg) + " is not understood here");
    }
  }
  // The stop token goes only to Undo; listing runs does not watch it.
  return undo ? Undo(request, err, std::move(stop)) : ListRunsCommand(out, err);
}

}  // namespace quendry
