/*
 * Runs the command-line tool with --backup and checks that each replaced file is kept beside its
 * result under the ~ suffix or a suffix given after an equals sign. The backup is the old file
 * itself, with the same inode and mode, and unchanged files get no backup. With -o it is the
 * earlier output that is backed up. A backup that would land on another input of the same run
 * fails that file only, and bad uses of the option are usage errors.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/cli/cli_run.h"
#include "tests/support/temp_folder.h"

namespace quendry {
namespace {

// lstat looks at a link itself rather than its target; when lstat fails, the zeroed status is
// returned.
struct stat StatusOf(const std::string& path) {
  struct stat status {};
  lstat(path.c_str(), &status);
  return status;
}

bool Exists(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0;
}

TEST(BackupTest, EachReplacedFileIsKeptBesideItsResultAsItWas) {
  // The checks run with one job and with two, so both the serial and the parallel paths keep
  // backups the same way.
  for (const std::string jobs : {"1", "2"}) {
    SCOPED_TRACE(jobs);
    TempFolder temp;
    const std::string a = temp.Write("a.txt", "keep\ndrop\n");
    chmod(a.c_str(), 0640);
    const ino_t a_inode = StatusOf(a).st_ino;
    // An existing a.txt~ must be replaced by the new backup, not kept.
    temp.Write("a.txt~", "an older backup\n");
    const std::string same = temp.Write("same.txt", "nothing here\n");
    // -p 0 with -t drop removes the lines containing "drop"; same.txt has none, so its content
    // does not change.
    CliRun run = RunWith({"-q", "-j", jobs, "-i", "--backup", "-p", "0", "-t", "drop", a, same});
    ASSERT_EQ(run.status, kExitDone) << run.err;
    EXPECT_EQ(ReadBytes(a), "keep\n");
    EXPECT_EQ(ReadBytes(a + "~"), "keep\ndrop\n");
    EXPECT_EQ(StatusOf(a + "~").st_ino, a_inode);  // the old file itself, its access and all
    EXPECT_EQ(StatusOf(a + "~").st_mode & 07777, 0640u);
    EXPECT_FALSE(Exists(same + "~"));  // left as it was: nothing replaced

    // Into a folder that holds an earlier output: that one is kept; a new output has none.
    const std::string out = temp.MakeFolder("out");
    temp.Write("out/a.txt", "earlier output\n");
    const std::string b = temp.Write("b.txt", "b\n");
    // With -o, the backup is of the earlier output in the folder, not of the input, and takes the
    // .orig suffix.
    run = RunWith({"-q", "-j", jobs, "--backup=.orig", "-o", out, "-p", "0", "-t", "drop", a, b});
    ASSERT_EQ(run.status, kExitDone) << run.err;
    EXPECT_EQ(ReadBytes(out + "/a.txt.orig"), "earlier output\n");
    EXPECT_EQ(ReadBytes(out + "/a.txt"), "keep\n");
    EXPECT_FALSE(Exists(out + "/b.txt.orig"));
  }
}

// Backing up a.txt would write a.txt~, which is itself listed as an input. a.txt's entry fails and
// is left untouched, while a.txt~ is still processed and gets its own backup a.txt~~.
TEST(BackupTest, ABackupThatWouldReplaceAnotherInputFailsItsFile) {
  TempFolder temp;
  const std::string a = temp.Write("a.txt", "a\ndrop\n");
  const std::string listed = temp.Write("a.txt~", "listed\ndrop\n");
  const CliRun run =
      RunWith({"-q", "-j", "1", "-i", "--backup", "-p", "0", "-t", "drop", a, listed});
  EXPECT_EQ(run.status, kExitSomeFileFailed);
  EXPECT_NE(run.err.find("another input of this run"), std::string::npos) << run.err;
  EXPECT_EQ(ReadBytes(a), "a\ndrop\n");
  EXPECT_EQ(ReadBytes(listed), "listed\n");
  EXPECT_EQ(ReadBytes(listed + "~"), "listed\ndrop\n");
}

TEST(BackupTest, SuffixComesAfterAnEqualsSignAndNeedsAPlaceToKeepIt) {
  TempFolder temp;
  const std::string a = temp.Write("a.txt", "a\ndrop\n");
  const std::string orig = temp.Write(".orig", "drop\nkept\n");
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;
  };
  // --backup needs -i or -o, and a suffix that is empty or holds a slash is refused.
  const std::vector<Case> cases = {
      {{"--backup", a}, kExitUsage, "--backup: needs -i or -o"},
      {{"-i", "--backup=", a}, kExitUsage, "is no suffix"},
      {{"-i", "--backup=a/b", a}, kExitUsage, "is no suffix"},
      // The word after --backup is a path: here a file named .orig, processed in place.
      {{"-i", "--backup", orig}, kExitDone, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"-q", "-p", "0", "-t", "drop"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliRun run = RunWith(args);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  // The last case processed .orig in place with the default ~ suffix, proving the word after
  // --backup was read as a path.
  EXPECT_EQ(ReadBytes(orig), "kept\n");
  EXPECT_EQ(ReadBytes(orig + "~"), "drop\nkept\n");
}

}  // namespace
}  // namespace quendry
