#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/yield_hook.h"
#include "engine/condition_matcher.h"
#include "engine/letter_case.h"
#include "engine/line_ends.h"
#include "engine/operation.h"
#include "fsio/byte_source.h"
#include "fsio/file_place.h"
#include "fsio/input_file.h"
#include "fsio/result_writer.h"
#include "fsio/run_journal.h"
#include "fsio/target_guard.h"
#include "text/text_detection.h"
#include "text/text_reading.h"

namespace quendry {

class AtomicFileWriter;

// What to do with one file. The window reads these afresh for every file.
struct OperationRequest {
  Operation operation = Operation::kRemoveLinesContaining;
  std::string condition;         // the condition text, UTF-8
  std::int16_t line_number = 0;  // for kRemoveLineNumber
  LineEnds line_ends = LineEnds::kCrLf;
  LetterCase letter_case = LetterCase::kIgnored;  // the window's is always ignored
  // Further condition texts, the command line's: a line holds the condition when it holds
  // any of these or the one above.
  std::vector<std::string> more_conditions = {};
  ConditionSyntax syntax = ConditionSyntax::kLiteral;  // the window's is always literal
  // For kReplaceText, UTF-8: what replaces each occurrence, written in each file's own
  // encoding (for patterns with $N, ${N}, $NAME, ${NAME} and $$ filled in).
  std::string replacement = {};
};

struct FileOutcome {
  bool written = false;    // false: no line kept, nothing created, an existing target untouched
  bool unchanged = false;  // the result was its own input byte for byte: left as it was
  std::uint64_t bytes_read = 0;
  std::uint64_t bytes_written = 0;
  std::uint64_t lines_read = 0;
  std::uint64_t lines_removed = 0;
  std::uint64_t lines_changed = 0;  // kept, but with text cut out or left out
  std::string warning;  // what of a replaced target's owner or attributes was not kept, or ""
  TextReading reading;  // how the input was read
};

// Streams one input file through an operation into its output file, atomically.
// Keeps its buffers from file to file; one per thread.
class FileProcessor {
 public:
  static constexpr std::size_t kBlockSize = std::size_t{256} << 10;

  // encoding: "auto" or the name of UTF-8 or a single-byte code page.
  // Throws std::invalid_argument naming an unsupported encoding.
  // block_size: how much is read at once; tests make it small to cross block ends.
  // binary_files: whether a file that looks binary is refused (a read-stage FileError)
  // or processed as 8-bit text.
  explicit FileProcessor(std::string_view encoding = "auto", std::size_t block_size = kBlockSize,
                         BinaryFiles binary_files = BinaryFiles::kRefuse);
  ~FileProcessor();
  FileProcessor(const FileProcessor&) = delete;
  FileProcessor& operator=(const FileProcessor&) = delete;

  // Whether Process writes the output of a large input from a thread of its own while
  // it reads and searches the next blocks: worth it when a core is spare. Off at first.
  void WriteLargeOutputsInBackground(bool on);

  // Whether Process keeps each file a result replaces beside it, under its name with
  // `suffix` added (see AtomicFileWriter::BackUpReplacedFile). Empty, as at first: none.
  void KeepReplacedFilesAs(std::string suffix);
  // Keeps each file a result replaces in the run's journal, for undo (none, as at first:
  // nothing is kept).
  void JournalReplacedFiles(RunJournal* journal);

  // Whether Process leaves a file alone whose result, written over itself, would be the
  // same bytes: then nothing is written at all (no temporary file, no sync; inode, times
  // and attributes stay). Off at first: the window rewrites every file.
  void LeaveUnchangedFiles(bool on);

  // Whether the reading an outcome reports is decided for every file, even where either
  // reading of 8-bit text would give the same result (an ASCII condition, "auto"
  // encoding): then a file that is not UTF-8 is read through twice. Off at first: no code
  // page is reported for such a file.
  void DecideEveryReading(bool on);

  // Processes an open input into the target at a place found beforehand: nothing is
  // looked up by path, so the result lands in that folder whatever becomes of its path.
  // output_path names the target to the guard.
  // A new output gets the input's permission bits less the umask (as when the processor
  // was made). When the output is the input itself, a file that keeps no line is emptied;
  // anywhere else nothing is made for it. Where files are left alone when unchanged (see
  // LeaveUnchangedFiles), a file into itself that holds no text beyond its mark is left
  // alone too, whatever the operation and line ends.
  // Throws FileError (read or write stage) on failure, and passes on whatever the yield
  // hook or the guard throws; the target is then unchanged and no temporary file is left.
  // Yields about once per block, and for operations 0 to 3 at least every 4096 lines.
  // The guard, when given, is asked just before a result replaces an existing file.
  // uncommitted: when given, a result to put in place is left there written but not
  // committed, for the caller to commit (asking the guard then, and telling it after) or
  // drop; the outcome's warning is then the commit's to tell.
  FileOutcome Process(InputFile& input, FilePlace output, const std::string& output_path,
                      const OperationRequest& request, YieldHook& yield,
                      TargetGuard* guard = nullptr,
                      std::unique_ptr<AtomicFileWriter>* uncommitted = nullptr);

  // The same for an input read from its start into any writer, which is left to the
  // caller to finish (the outcome's written flag says whether it was started); nothing is
  // put in place.
  FileOutcome ProcessInto(RereadableSource& input, ResultWriter& writer,
                          const OperationRequest& request, YieldHook& yield);

  // The same for a source read once as its bytes arrive, such as a pipe. Its reading is
  // decided by the first block it hands over (at most kDetectionSize bytes, fewer when it
  // ends or stalls first) and never revised. The writer's Publish is called whenever what
  // it holds is final (whole lines, no line still open): at each stall with all kept so far,
  // else after each block, the writer then holding what went over in parts of about
  // 512 KiB. By the return everything is published.
  FileOutcome ProcessStream(ByteSource& source, ResultWriter& writer,
                            const OperationRequest& request, YieldHook& yield);

 private:
  // ProcessInto; checked_in_place: the writer checks the result against the input itself.
  FileOutcome ProcessText(RereadableSource& input, ResultWriter& writer,
                          const OperationRequest& request, YieldHook& yield, bool checked_in_place);

  struct State;
  // in_place: the output is the input itself. commit: the result is put in place here.
  FileOutcome ProcessToWriter(InputFile& input, bool in_place, AtomicFileWriter& writer,
                              const std::string& output_path, const OperationRequest& request,
                              YieldHook& yield, TargetGuard* guard, bool commit);

  std::unique_ptr<State> state_;
};

}  // namespace quendry
