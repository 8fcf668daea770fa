/*
 * Runs the command-line program through RunWith with --keep-tree, which writes each file found
 * under a folder argument at the same relative path below the -o folder. Each test builds its
 * inputs in a TempFolder, runs the program, and checks the exit status, the standard error text
 * and the files left behind, read with Snapshot. The first test repeats every check at one and at
 * two jobs. The other two place a link or a plain file where an output subfolder must be made, and
 * expect only the entry below it to fail.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "tests/cli/cli_run.h"
#include "tests/support/temp_folder.h"

namespace quendry {
namespace {

// Reads the process umask without changing it for good: umask sets a new mask and returns the old
// one, so setting 022 and then the returned value restores the mask.
mode_t CurrentUmask() {
  const mode_t mask = umask(022);
  umask(mask);
  return mask;
}

TEST(KeepTreeTest, FilesOfAFolderKeepTheirPathsAtEveryJobCount) {
  // The loop variable is each literal copied into a std::string, so SCOPED_TRACE can label any
  // failure with the job count.
  for (const std::string jobs : {"1", "2"}) {
    SCOPED_TRACE(jobs);
    TempFolder temp;
    temp.Write("tree/readme.txt", "top\n");
    temp.Write("tree/sub/readme.txt", "sub\n");
    temp.Write("tree/sub/deeper/readme.txt", "deeper\n");
    // This file holds only blank lines, so -p 5 keeps none of them and it is counted as the one
    // empty file.
    temp.Write("tree/blank/lines/only.txt", "\n\r\n");
    // Gives the source sub folder a mode that the output's sub folder is checked against at the
    // end.
    chmod(temp.Path("tree/sub").c_str(), 0750);
    const std::string direct = temp.Write("other/readme.txt", "direct\n");
    // The output folder inside the tree: what the run makes there is no input of it.
    const std::string out = temp.MakeFolder("tree/out");
    const std::string tree = temp.Path("tree");
    const Args args = {"-j", jobs, "--keep-tree", "-o", out, "-p", "5"};

    // A dry run lists the inputs as without --keep-tree, and makes nothing.
    const CliRun dry = RunWith(Concat(args, {"--dry-run", tree}));
    // Four inputs are listed: the three readme files and only.txt. The out folder is still empty,
    // and direct is not passed to the dry run.
    EXPECT_EQ(std::count(dry.out.begin(), dry.out.end(), '\n'), 4);
    EXPECT_EQ(dry.out, RunWith({"-o", out, "-p", "5", "--dry-run", tree}).out);
    EXPECT_TRUE(std::filesystem::is_empty(out));

    const CliRun run = RunWith(Concat(args, {tree, direct}));
    EXPECT_EQ(run.status, kExitDone) << run.err;
    // Five files are the four of the tree plus direct. only.txt is the empty one, so four are
    // written, though two of them go to the same top readme.txt.
    EXPECT_EQ(run.err.rfind("quendry-cli: 5 files: 4 written, 1 empty, ", 0), 0u) << run.err;
    // The file given directly goes to the top and, later, wins there.
    EXPECT_EQ(Snapshot(out), (std::map<std::string, std::string>{
                                 {"readme.txt", "direct\n"},
                                 {"sub/readme.txt", "sub\n"},
                                 {"sub/deeper/readme.txt", "deeper\n"},
                             }));
    // A file that keeps no line leaves no folder behind.
    EXPECT_FALSE(std::filesystem::exists(out + "/blank"));
    struct stat status {};
    ASSERT_EQ(stat((out + "/sub").c_str(), &status), 0);
    // The output folder takes the source folder's bits masked by the umask: 0750 under umask 022
    // stays 0750, and under 077 it would give 0700.
    EXPECT_EQ(status.st_mode & 0777, 0750u & ~CurrentUmask());
  }
}

TEST(KeepTreeTest, LinkInTheOutputFolderWhereAFolderGoesIsRefused) {
  TempFolder temp;
  temp.Write("tree/sub/a.txt", "a\n");
  temp.Write("tree/b.txt", "b\n");
  const std::string out = temp.MakeFolder("out");
  const std::string elsewhere = temp.MakeFolder("elsewhere");
  // Puts a directory link where the result's sub folder would be made, pointing at a folder that
  // must stay empty.
  std::filesystem::create_directory_symlink(elsewhere, out + "/sub");
  const CliRun run = RunWith({"-q", "--keep-tree", "-o", out, "-p", "5", temp.Path("tree")});
  EXPECT_EQ(run.status, kExitSomeFileFailed);
  EXPECT_EQ(run.err, "quendry-cli: " + out +
                         "/sub/a.txt: Refusing to follow a symbolic link on the way to a result\n");
  // Nothing is written through the link, and b.txt at the top is still written, so only the entry
  // under sub fails.
  EXPECT_TRUE(Snapshot(elsewhere).empty());
  EXPECT_EQ(ReadBytes(out + "/b.txt"), "b\n");
}

TEST(KeepTreeTest, FileWhereAFolderGoesFailsThatEntryOnly) {
  TempFolder temp;
  temp.Write("tree/sub/a.txt", "a\n");
  const std::string out = temp.MakeFolder("out");
  // A plain file named sub sits where the folder for sub/a.txt must go, and it must keep its
  // content.
  temp.Write("out/sub", "a file\n");
  const CliRun run = RunWith({"-q", "--keep-tree", "-o", out, "-p", "5", temp.Path("tree")});
  EXPECT_EQ(run.status, kExitSomeFileFailed);
  EXPECT_EQ(run.err, "quendry-cli: " + out + "/sub/a.txt: Not a directory\n");
  EXPECT_EQ(ReadBytes(out + "/sub"), "a file\n");
}

}  // namespace
}  // namespace quendry
