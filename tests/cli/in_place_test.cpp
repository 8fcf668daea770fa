/*
 * Exercises -i (--in-place), where each named file, and each file found under a named folder, is
 * replaced by its result. The tests check kept file modes, symlinks, duplicate entries, unchanged
 * files left untouched, non-text files, and files holding nothing beyond a mark. Each test builds
 * a tree in a TempFolder, runs RunWith, often at one and two jobs, and compares Snapshot, the
 * summary on standard error, and stat data such as inode, times and mode. StatusOf, in the second
 * namespace block, serves the tests that need the whole stat record.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/cli/cli_run.h"
#include "tests/support/temp_folder.h"

namespace quendry {
namespace {

// Masking with 07777 keeps the permission bits and drops the file type. A failed stat leaves the
// zeroed record, giving 0.
mode_t ModeOf(const std::string& path) {
  struct stat status {};
  stat(path.c_str(), &status);
  return status.st_mode & 07777;
}

TEST(InPlaceTest, EachFileIsReplacedByItsOwnResultAtEveryJobCount) {
  for (const std::string jobs : {"1", "2"}) {
    SCOPED_TRACE(jobs);
    TempFolder temp;
    temp.Write("tree/readme.txt", "top\ndrop me\n");
    temp.Write("tree/sub/readme.txt", "sub\n");
    temp.Write("tree/sub/secrets.txt", "DROP\n");
    const std::string direct = temp.Write("direct.txt", "keep\r\ndrop\r\n");
    // The mode is set to 0640 so the check below shows that replacement keeps it.
    chmod(direct.c_str(), 0640);
    const CliRun run =
        RunWith({"-j", jobs, "-i", "-p", "0", "-t", "drop", temp.Path("tree"), direct});
    EXPECT_EQ(run.status, kExitDone);
    // readme.txt, secrets.txt and direct.txt change, and sub/readme.txt has nothing to drop.
    // secrets.txt becomes an empty file yet still counts as written.
    EXPECT_EQ(run.err.rfind("quendry-cli: 4 files: 3 written, 1 unchanged, 0 empty, 0 failed; ", 0),
              0u)
        << run.err;
    // Without --line-ends, direct.txt keeps its CRLF.
    EXPECT_EQ(Snapshot(temp.Path("")), (std::map<std::string, std::string>{
                                           {"tree/readme.txt", "top\n"},
                                           {"tree/sub/readme.txt", "sub\n"},
                                           {"tree/sub/secrets.txt", ""},
                                           {"direct.txt", "keep\r\n"},
                                       }));
    EXPECT_EQ(ModeOf(direct), 0640u);
  }
}

TEST(InPlaceTest, AFileReachedTwiceIsProcessedOnceAndTheSecondEntrySkipped) {
  struct Case {
    const char* name;
    Args inputs;     // below the temporary folder; link.txt leads to a.txt
    Args placement;  // "DIR" stands for the temporary folder
    const char* summary;
    std::map<std::string, std::string> files;  // the temporary folder's files after the run
  };
  // Summary line for a run that writes one file and skips the second entry as a duplicate.
  const std::string one_written = "1 file: 1 written, 0 empty, 0 failed, 1 skipped: 1 duplicate; ";
  const std::map<std::string, std::string> once = {{"a.txt", "2\n3\n"}, {"tree/b.txt", "1\n"}};
  const Case cases[] = {
      {"named twice", {"a.txt", "a.txt"}, {"-i"}, one_written.c_str(), once},
      {"file, then its link", {"a.txt", "link.txt"}, {"-i"}, one_written.c_str(), once},
      {"link, then its file", {"link.txt", "a.txt"}, {"-i"}, one_written.c_str(), once},
      {"in a folder and named",
       {"tree", "tree/b.txt"},
       {"-i"},
       one_written.c_str(),
       {{"a.txt", "1\n2\n3\n"}, {"tree/b.txt", ""}}},
      // With -o each entry is processed, as the window processes each of its list: into the
      // file's own folder, twice; elsewhere, a result under each name.
      {"its own folder as -o",
       {"a.txt", "a.txt"},
       {"-o", "DIR"},
       "2 files: 2 written, 0 empty, 0 failed; ",
       {{"a.txt", "3\n"}, {"tree/b.txt", "1\n"}}},
      {"-o elsewhere",
       {"a.txt", "link.txt"},
       {"-o", "DIR/tree"},
       "2 files: 2 written, 0 empty, 0 failed; ",
       {{"a.txt", "1\n2\n3\n"},
        {"tree/a.txt", "2\n3\n"},
        {"tree/b.txt", "1\n"},
        {"tree/link.txt", "2\n3\n"}}},
  };
  for (const Case& c : cases) {
    for (const std::string jobs : {"1", "2"}) {
      SCOPED_TRACE(std::string(c.name) + ", -j " + jobs);
      TempFolder temp;
      // In the expected results, one pass turns "1\n2\n3\n" into "2\n3\n", two passes give "3\n",
      // and tree/b.txt's "1\n" becomes empty.
      temp.Write("a.txt", "1\n2\n3\n");
      temp.Write("tree/b.txt", "1\n");
      // The link's target is relative, so it resolves against the link's own folder.
      std::filesystem::create_symlink("a.txt", temp.Path("link.txt"));
      Args args = {"-j", jobs, "-v", "-p", "4", "-n", "1"};
      for (const std::string& placement : c.placement) {
        // "DIR" is replaced by the temporary folder's path and the rest is kept, so "DIR/tree"
        // names its tree folder.
        args.push_back(placement.starts_with("DIR") ? temp.Path("") + placement.substr(3)
                                                    : placement);
      }
      for (const std::string& input : c.inputs) args.push_back(temp.Path(input));
      const CliRun run = RunWith(args);
      EXPECT_EQ(run.status, kExitDone) << run.err;
      EXPECT_NE(run.err.find("quendry-cli: " + std::string(c.summary)), std::string::npos)
          << run.err;
      // The skipped entry is the last input, as in "in a folder and named", where tree/b.txt was
      // already reached through tree.
      if (std::string(c.summary).find("duplicate") != std::string::npos) {
        EXPECT_NE(run.err.find(temp.Path(c.inputs.back()) + ": skipped (duplicate)\n"),
                  std::string::npos)
            << run.err;
      }
      EXPECT_EQ(Snapshot(temp.Path("")), c.files);
    }
  }
}

TEST(InPlaceTest, LinkOfTheUsersOwnIsKeptAndItsFileReplaced) {
  TempFolder temp;
  const std::string target = temp.Write("data/target.txt", "a\n\nb\n");
  const std::string link = temp.Path("link.txt");
  // The run must write through the link to data/target.txt and keep link.txt as a symlink.
  std::filesystem::create_symlink(target, link);
  const CliRun run = RunWith({"-q", "--in-place", "-p", "5", link});
  EXPECT_EQ(run.status, kExitDone) << run.err;
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadBytes(target), "a\nb\n");
}

TEST(InPlaceTest, WithAnOutputFolderIsRefusedAndDryRunListsTheInputs) {
  TempFolder temp;
  const std::string file = temp.Write("a.txt", "a\n");
  const CliRun refused = RunWith({"-i", "-o", temp.Path(""), "-p", "5", file});
  EXPECT_EQ(refused.status, kExitUsage);
  EXPECT_EQ(refused.err.rfind("quendry-cli: -i: cannot be combined with -o\n", 0), 0u)
      << refused.err;
  // Without -0 the dry run lists each input on its own LF-ended line and leaves the file
  // untouched.
  const CliRun dry = RunWith({"-i", "--dry-run", "-p", "5", file});
  EXPECT_EQ(dry.status, kExitDone);
  EXPECT_EQ(dry.out, file + "\n");
  EXPECT_EQ(ReadBytes(file), "a\n");
}

}  // namespace
}  // namespace quendry

namespace quendry {
namespace {

// Returns the whole stat record, zeroed if stat fails.
struct stat StatusOf(const std::string& path) {
  struct stat status {};
  stat(path.c_str(), &status);
  return status;
}

TEST(InPlaceTest, UnchangedFilesAreLeftAloneAndFilesThatAreNotTextInAFolderAreSkipped) {
  for (const std::string jobs : {"1", "2"}) {
    SCOPED_TRACE(jobs);
    TempFolder temp;
    const std::string same = temp.Write("tree/same.txt", "nothing here\n");
    temp.Write("tree/changed.txt", "keep\r\ndrop\r\nlast");
    temp.Write("tree/sub/picture.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    temp.Write("tree/sub/wide.txt", std::string("a\0\0\0\n\0\0\0b\0\0\0\n\0\0\0", 16));
    // The inode and nanosecond times taken here show whether the unchanged file was rewritten or
    // replaced.
    const struct stat before = StatusOf(same);
    const CliRun run = RunWith({"-j", jobs, "-i", "-p", "0", "-t", "drop", "--line-ends", "keep",
                                "--stats", temp.Path("tree")});
    EXPECT_EQ(run.status, kExitDone) << run.err;
    // --stats reports 13 bytes read, the length of "nothing here\n".
    EXPECT_NE(run.err.find("quendry-cli: " + same +
                           ": 1 line read, 0 removed, 0 changed; 13 "
                           "bytes read, 0 bytes written, unchanged\n"),
              std::string::npos)
        << run.err;
    // A non-text file found in a folder is skipped rather than failed; named on its own, it fails
    // (see the next test).
    EXPECT_NE(run.err.find(temp.Path("tree/sub/picture.png") + ": skipped (binary)\n"),
              std::string::npos);
    EXPECT_NE(run.err.find(temp.Path("tree/sub/wide.txt") + ": skipped (utf-32)\n"),
              std::string::npos);
    // The two skipped files are not counted among the 2 files.
    EXPECT_NE(run.err.find("quendry-cli: 2 files: 1 written, 1 unchanged, 0 empty, 0 failed, 2 "
                           "skipped: 1 binary, 1 utf-32; 1 line removed"),
              std::string::npos)
        << run.err;
    const struct stat after = StatusOf(same);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);
    // Dropping the middle line keeps the last line without a line end.
    EXPECT_EQ(ReadBytes(temp.Path("tree/changed.txt")), "keep\r\nlast");
  }
}

TEST(InPlaceTest, AFileThatIsNotTextNamedOnItsOwnFails) {
  TempFolder temp;
  const std::string picture = temp.Write("picture.png", std::string("\x89PNG\0\0", 6));
  const CliRun run = RunWith({"-q", "-i", "-p", "5", picture});
  EXPECT_EQ(run.status, kExitSomeFileFailed);
  EXPECT_EQ(run.err, "quendry-cli: " + picture + ": Binary file: not processed\n");
  EXPECT_EQ(ReadBytes(picture), std::string("\x89PNG\0\0", 6));
}

// An empty __init__.py, a file holding only a mark: no text to give a line end to.
TEST(InPlaceTest, AFileWithNoTextBeyondItsMarkIsLeftAsItIs) {
  const std::string marks[] = {"", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"};
  // No --line-ends setting may give a line end to a file without text.
  for (const std::string line_ends : {"crlf", "lf", "keep"}) {
    TempFolder temp;
    for (std::size_t i = 0; i < std::size(marks); ++i) {
      temp.Write("tree/" + std::to_string(i) + ".txt", marks[i]);
    }
    const struct stat before = StatusOf(temp.Path("tree/0.txt"));
    const CliRun run = RunWith({"-i", "-p", "5", "--line-ends", line_ends, temp.Path("tree")});
    EXPECT_EQ(run.status, kExitDone) << run.err;
    EXPECT_NE(run.err.find("quendry-cli: 4 files: 0 written, 4 unchanged, 0 empty, 0 failed"),
              std::string::npos)
        << line_ends << "\n"
        << run.err;
    for (std::size_t i = 0; i < std::size(marks); ++i) {
      EXPECT_EQ(ReadBytes(temp.Path("tree/" + std::to_string(i) + ".txt")), marks[i])
          << line_ends << " " << i;
    }
    // An unchanged inode shows that the empty file was not replaced.
    EXPECT_EQ(StatusOf(temp.Path("tree/0.txt")).st_ino, before.st_ino);
  }
  // Elsewhere the window's rule stands: a file without text is one empty line.
  TempFolder temp;
  const std::string empty = temp.Write("in/empty.txt", "");
  const std::string marked = temp.Write("in/marked.txt", marks[1]);
  // Writing .keep makes the out folder exist.
  temp.Write("out/.keep", "");
  EXPECT_EQ(RunWith({"-q", "-o", temp.Path("out"), "-p", "0", "-t", "x", "--line-ends", "crlf",
                     empty, marked})
                .status,
            kExitDone);
  // With -o, an empty file becomes one CRLF line, and the marked file keeps its mark followed by
  // CRLF.
  EXPECT_EQ(ReadBytes(temp.Path("out/empty.txt")), "\r\n");
  EXPECT_EQ(ReadBytes(temp.Path("out/marked.txt")), marks[1] + "\r\n");
}

}  // namespace
}  // namespace quendry
