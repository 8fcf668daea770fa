/*
 * Checks --files-from, which adds input names taken from a list file or from standard input. The
 * list holds LF-ended lines, or NUL-ended names with -0. The fixture creates files whose names
 * hold a newline, edge spaces or an option's spelling, plus one inside a folder. The tests run
 * with -p 5 into out_ and compare its Snapshot. The cases cover CR in names, empty lines, a "-"
 * entry, unreadable lists and stray NULs, where a usage error must leave every file as it was.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/cli/cli_run.h"
#include "tests/support/temp_folder.h"

namespace quendry {
namespace {

class FilesFromTest : public ::testing::Test {
 protected:
  // Each file ends with an empty line, and the expected outputs show -p 5 dropping it.
  void SetUp() override {
    out_ = temp_.MakeFolder("out");
    first_ = temp_.Write("first.txt", "1\n\n");
    newline_ = temp_.Write("two\nlines.txt", "2\n\n");
    spaced_ = temp_.Write(" spaced name .txt", "3\n\n");
    dashed_ = temp_.Write("-p", "4\n\n");  // looks like an option
    temp_.Write("folder/in-folder.txt", "5\n\n");
  }

  TempFolder temp_;
  std::string out_;
  std::string first_;
  std::string newline_;
  std::string spaced_;
  std::string dashed_;
};

TEST_F(FilesFromTest, NulSeparatedNamesJoinThePathsAsOneJob) {
  // find -print0 ends every name with NUL, the last one included.
  const std::string names =
      newline_ + '\0' + spaced_ + '\0' + dashed_ + '\0' + temp_.Path("folder") + '\0';
  for (const std::string jobs : {"1", "2"}) {
    SCOPED_TRACE(jobs);
    // first_ is an operand, yet the dry run lists it first, so operands come before listed names.
    // With -0 the dry run ends each name with NUL.
    const Args args = {"-j", jobs, "-o", out_, "-p", "5", "--files-from", "-", "-0", first_};
    const CliRun dry = RunWith(Concat(args, {"--dry-run"}), {}, names);
    EXPECT_EQ(dry.out, first_ + '\0' + newline_ + '\0' + spaced_ + '\0' + dashed_ + '\0' +
                           temp_.Path("folder/in-folder.txt") + '\0');

    const CliRun run = RunWith(args, {}, names);
    EXPECT_EQ(run.status, kExitDone) << run.err;
    // 5 lines removed means one empty line from each of the 5 files.
    EXPECT_EQ(run.err.rfind("quendry-cli: 5 files: 5 written, 0 empty, 0 failed; 5 lines "
                            "removed, 0 changed; ",
                            0),
              0u)
        << run.err;
    // The file found in the folder lands directly in out_, not under a folder of its own.
    EXPECT_EQ(Snapshot(out_), (std::map<std::string, std::string>{
                                  {"first.txt", "1\n"},
                                  {"two\nlines.txt", "2\n"},
                                  {" spaced name .txt", "3\n"},
                                  {"-p", "4\n"},
                                  {"in-folder.txt", "5\n"},
                              }));
  }
}

TEST_F(FilesFromTest, LinesEndAtLfOnlyAndEmptyLinesNameNothing) {
  // The first line ends in CRLF and keeps its CR. Empty lines are passed over, and the last name
  // is read without a final LF.
  const std::string list =
      temp_.Write("list.txt", first_ + "\r\n\n" + spaced_ + "\n\n" + dashed_);  // no last LF
  const CliRun run = RunWith({"-q", "-o", out_, "-p", "5", "--files-from", list});
  EXPECT_EQ(run.status, kExitSomeFileFailed);
  // The CR is part of the first name, which names no file.
  EXPECT_EQ(run.err, "quendry-cli: '" + first_ + "'$'\\r': No such file or directory\n");
  EXPECT_EQ(Snapshot(out_), (std::map<std::string, std::string>{
                                {" spaced name .txt", "3\n"},
                                {"-p", "4\n"},
                            }));
}

TEST_F(FilesFromTest, DashInAListIsAFileOfThatName) {
  temp_.Write("-", "file\n\n");
  const std::string list = temp_.Write("list.txt", "-\n");
  const std::filesystem::path before = std::filesystem::current_path();
  // The working folder is changed so that "-" resolves inside temp_. It is restored before any
  // check so that a failing expectation cannot leave it changed.
  std::filesystem::current_path(temp_.Path(""));
  // Standard input is never read for it, whether the list is a file or standard input.
  const CliRun from_file = RunWith({"-q", "-p", "5", "--files-from", list}, {}, "stdin\n\n");
  const CliRun from_input = RunWith({"-q", "-o", out_, "-p", "5", "--files-from", "-"}, {}, "-\n");
  std::filesystem::current_path(before);
  EXPECT_EQ(from_file.status, kExitDone) << from_file.err;
  // Without -o the result goes to standard output.
  EXPECT_EQ(from_file.out, "file\n");
  EXPECT_EQ(from_input.status, kExitDone) << from_input.err;
  EXPECT_EQ(Snapshot(out_), (std::map<std::string, std::string>{{"-", "file\n"}}));
}

TEST_F(FilesFromTest, UnreadableListIsAUsageError) {
  // Both a missing path and a folder fail as usage errors before first_ is processed, so out_
  // stays empty.
  for (const std::string& list : {temp_.Path("missing.txt"), temp_.Path("folder")}) {
    const CliRun run = RunWith({"-o", out_, "-p", "5", "--files-from", list, first_});
    EXPECT_EQ(run.status, kExitUsage);
    EXPECT_EQ(run.err.rfind("quendry-cli: --files-from: '" + list + "': ", 0), 0u) << run.err;
    EXPECT_TRUE(Snapshot(out_).empty());
  }
}

TEST_F(FilesFromTest, NulInAListWithoutNullOptionIsAUsageError) {
  // find -print0 output read as lines: one "name" holding every name.
  const std::string names = first_ + '\0' + spaced_ + '\0';
  const std::string list = temp_.Write("list.txt", names);
  // The whole folder is captured to show that nothing anywhere is written.
  const std::map<std::string, std::string> before = Snapshot(temp_.Path(""));
  // Standard input carries the names in both runs, but only the "-" source reads it.
  for (const std::string& source : {std::string("-"), list}) {
    SCOPED_TRACE(source);
    const CliRun run = RunWith({"-o", out_, "-p", "5", "--files-from", source}, {}, names);
    EXPECT_EQ(run.status, kExitUsage);
    EXPECT_EQ(run.err.rfind("quendry-cli: --files-from: '" + source +
                                "': a name holds a NUL byte; use -0 for a list of names ended "
                                "by NUL\n",
                            0),
              0u)
        << run.err;
    EXPECT_EQ(Snapshot(temp_.Path("")), before);
  }
}

}  // namespace
}  // namespace quendry
