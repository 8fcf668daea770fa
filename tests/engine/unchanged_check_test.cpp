/*
 * Checks the processor's option to leave a file untouched when processing it in place would not
 * change its bytes. Stamps taken with stat before and after each run show whether the file was
 * touched. Inode, modification time and change time must all match exactly when the outcome says
 * unchanged; otherwise the content must equal the text model's output. The tests cover each
 * operation, line-end setting and two block sizes, a file of several megabytes written in the
 * background or from the read buffer, and runs where the option is off or the output is another
 * file.
 */
#include "fsio/unchanged_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/yield_hook.h"
#include "engine/file_processor.h"
#include "engine/line_ends.h"
#include "tests/fuzz/text_model.h"
#include "tests/support/process_paths.h"
#include "tests/support/temp_folder.h"

namespace quendry {
namespace {

// A new inode shows the path now names a replacement file. Changed times show the old file was
// written to.
struct FileStamp {
  ino_t inode;
  timespec modified;
  timespec changed;
};

FileStamp StampOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
  return {status.st_ino, status.st_mtim, status.st_ctim};
}

// Compares nanoseconds as well as seconds, so two stamps must match exactly.
bool SameStamp(const FileStamp& a, const FileStamp& b) {
  return a.inode == b.inode && a.modified.tv_sec == b.modified.tv_sec &&
         a.modified.tv_nsec == b.modified.tv_nsec && a.changed.tv_sec == b.changed.tv_sec &&
         a.changed.tv_nsec == b.changed.tv_nsec;
}

// Every kind of reading the engine has: LF, CR LF, mixed, no final end, empty, marks, a
// code page file that starts as UTF-8 (read twice), UTF-16 both ways, a line longer than
// the smallest block.
const std::string kTexts[] = {
    "one\ntwo x\n\nthree\n",
    "one\r\ntwo x\r\n\r\nthree\r\n",
    "one\ntwo x\r\n\nthree",
    "x\r\rend\r",
    "",
    "\n",
    "\xEF\xBB\xBF",
    "\xEF\xBB\xBF"
    "a x\r\nb",
    "plain\nthen caf\xE9 x\n",
    std::string("\xFF\xFEx\0\r\0\n\0a\0\n\0b\0", 14),
    std::string("\0x\0\n\0a\0\r\0\n\0b", 12),
    "short\n" + std::string(300, 'y') + " x\n" + std::string(300, 'z') + "\nend",
};

TEST(UnchangedCheckTest, InPlaceAFileIsRewrittenExactlyWhenItsResultDiffers) {
  TempFolder folder;
  const std::string path = folder.Path("f.txt");
  NoYield no_yield;
  for (const auto& [line_ends, setting] :
       {std::pair{"crlf", LineEnds::kCrLf}, std::pair{"lf", LineEnds::kLf},
        std::pair{"keep", LineEnds::kKeep}}) {
    for (const std::string_view condition : {"x", "absent"}) {
      for (int operation = 0; operation < 6; ++operation) {
        for (const std::size_t block_size : {std::size_t{1}, FileProcessor::kBlockSize}) {
          FileProcessor processor("auto", block_size);
          processor.LeaveUnchangedFiles(true);
          // Line number 2 is used by operation 4, and the same 2 goes to the model below.
          const OperationRequest request{static_cast<Operation>(operation), std::string(condition),
                                         2, setting};
          for (const std::string& text : kTexts) {
            const std::optional<std::string> model =
                fuzz::ModelOutput(text, operation, condition, 2, "auto", "windows-1252", false,
                                  line_ends)
                    .output;
            // In place, a file with no text beyond its mark stays as it is, and a file that
            // keeps no line is emptied.
            const bool no_text = text.empty() || text == "\xEF\xBB\xBF";
            const std::string expected = no_text ? text : model.value_or("");
            folder.Write("f.txt", text);
            const FileStamp before = StampOf(path);
            const FileOutcome outcome = ProcessPaths(processor, path, path, request, no_yield);
            const std::string context = std::string(line_ends) + " " + std::string(condition) +
                                        " operation " + std::to_string(operation) + " block " +
                                        std::to_string(block_size) + " '" + text + "'";
            EXPECT_EQ(ReadBytes(path), expected) << context;
            // unchanged must be reported exactly when the expected bytes equal the original. The
            // stamp check then shows the file was not rewritten even with identical bytes, and a
            // single folder entry shows no temporary file stayed.
            EXPECT_EQ(outcome.unchanged, expected == text) << context;
            EXPECT_EQ(SameStamp(StampOf(path), before), expected == text) << context;
            EXPECT_EQ(folder.EntryCount(), 1) << context;
          }
        }
      }
    }
  }
}

// Written from a thread of its own, or with its long stretches of kept lines written
// straight from the read buffer.
TEST(UnchangedCheckTest, ALargeFileIsLeftOrRewrittenAsWell) {
  TempFolder folder;
  const std::string path = folder.Path("big.txt");
  std::string text;
  while (text.size() < (std::size_t{5} << 20)) text += "a line of text\n";
  NoYield no_yield;
  const OperationRequest request{Operation::kRemoveLinesContaining, "last", 0, LineEnds::kKeep};
  for (const bool background : {true, false}) {
    // The trace names the write mode in any failure inside this pass.
    SCOPED_TRACE(background ? "thread" : "stretches");
    FileProcessor processor;
    processor.LeaveUnchangedFiles(true);
    processor.WriteLargeOutputsInBackground(background);

    folder.Write("big.txt", text);
    const FileStamp before = StampOf(path);
    // No line contains "last", so nothing is removed and the file must keep its stamp.
    EXPECT_TRUE(ProcessPaths(processor, path, path, request, no_yield).unchanged);
    EXPECT_TRUE(SameStamp(StampOf(path), before));

    // Only the very end differs: everything that matched reaches the new file too.
    folder.Write("big.txt", text + "the last\n");
    EXPECT_FALSE(ProcessPaths(processor, path, path, request, no_yield).unchanged);
    // Removing the one added line must give back the original bytes exactly.
    EXPECT_TRUE(ReadBytes(path) == text);
  }
}

// The option only applies in place. Into another file the result is written and unchanged stays
// false even when the bytes match. A processor without the option replaces the input, giving it a
// new inode.
TEST(UnchangedCheckTest, OffOrIntoAnotherFileEveryResultIsWritten) {
  TempFolder folder;
  const std::string input = folder.Write("in.txt", "same\n");
  const std::string output = folder.Path("out.txt");
  NoYield no_yield;
  const OperationRequest request{Operation::kRemoveBlankLines, "", 0, LineEnds::kKeep};
  FileProcessor leaving;
  leaving.LeaveUnchangedFiles(true);
  EXPECT_FALSE(ProcessPaths(leaving, input, output, request, no_yield).unchanged);
  EXPECT_EQ(ReadBytes(output), "same\n");

  FileProcessor rewriting;
  const FileStamp before = StampOf(input);
  EXPECT_FALSE(ProcessPaths(rewriting, input, input, request, no_yield).unchanged);
  EXPECT_NE(StampOf(input).inode, before.inode);
}

}  // namespace
}  // namespace quendry
