// How a folder argument is walked: links, hidden names, version-control folders and the
// choice of files by name.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/run_cli.h"
#include "filelist/input_list.h"
#include "tests/cli/cli_run.h"
#include "tests/support/temp_folder.h"

namespace quendry {
namespace {

namespace fs = std::filesystem;

// Its helpers turn walk results into sorted paths relative to the test's folder, so the
// expectations depend neither on the temporary folder's name nor on the order the walk returns
// entries.
class TreeWalkTest : public ::testing::Test {
 protected:
  // The paths a walk of `folder` lists, below the test's folder, sorted.
  std::vector<std::string> Listed(const std::string& folder, const WalkRules& rules = {}) {
    // The walk calls its hook as it goes, before folders and entries are opened (see SwapOnCall);
    // no_yield is passed where nothing should happen between steps.
    NoYield no_yield;
    // The result is kept in last_, overwriting the previous walk, so that Skipped() and the
    // failures checks read this walk.
    last_ = ListInputFiles({temp_.Path(folder)}, rules, no_yield, nullptr);
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < last_.files.size(); ++i) {
      // Dropping the root and the slash after it turns "<root>/in/a.txt" into "in/a.txt".
      paths.push_back(last_.files[i].path.substr(temp_.root().size() + 1));
    }
    std::sort(paths.begin(), paths.end());
    return paths;
  }

  // The entries the last walk skipped, "path (reason)" below the test's folder, sorted.
  std::vector<std::string> Skipped() const {
    std::vector<std::string> skipped;
    for (const SkippedEntry& entry : last_.skipped) {
      skipped.push_back(entry.path.substr(temp_.root().size() + 1) + " (" +
                        std::string(SkipReasonName(entry.reason)) + ")");
    }
    std::sort(skipped.begin(), skipped.end());
    return skipped;
  }

  TempFolder temp_;
  // The InputList of the most recent walk, whether from Listed() or from a direct ListInputFiles
  // call.
  InputList last_;
};

using Paths = std::vector<std::string>;

// Unfollowed, every link is skipped as "link" whatever it points to: a file, a folder, relative or
// absolute, dangling or looping.
TEST_F(TreeWalkTest, LinksInsideAreSkippedUnlessFollowed) {
  temp_.Write("outside/o.txt", "o\n");
  temp_.Write("in/a.txt", "a\n");
  temp_.MakeLink("in/abs_file", temp_.Path("outside/o.txt"));
  temp_.MakeLink("in/rel_folder", "../outside");
  temp_.MakeLink("in/abs_folder", temp_.Path("outside"));
  temp_.MakeLink("in/inner.txt", "a.txt");
  temp_.MakeLink("in/dangling", "nowhere");
  temp_.MakeLink("in/loop1", "loop2");
  temp_.MakeLink("in/loop2", "loop1");

  EXPECT_EQ(Listed("in"), Paths{"in/a.txt"});
  EXPECT_EQ(Skipped(), (Paths{"in/abs_file (link)", "in/abs_folder (link)", "in/dangling (link)",
                              "in/inner.txt (link)", "in/loop1 (link)", "in/loop2 (link)",
                              "in/rel_folder (link)"}));
  EXPECT_TRUE(last_.failures.empty());

  // Followed, links to files are listed under the link's own name, while dangling and looping
  // links stay skipped.
  WalkRules follow;
  follow.follow_links = true;
  // The two folder links lead to one folder: walked once, through either.
  Paths listed = Listed("in", follow);
  // Which folder link is walked is not fixed, so one spelling of o.txt is found and removed; the
  // other spelling would then fail the comparison below.
  const auto through_folder = std::find_if(listed.begin(), listed.end(), [](const auto& path) {
    return path == "in/abs_folder/o.txt" || path == "in/rel_folder/o.txt";
  });
  ASSERT_NE(through_folder, listed.end());
  listed.erase(through_folder);
  EXPECT_EQ(listed, (Paths{"in/a.txt", "in/abs_file", "in/inner.txt"}));
  EXPECT_EQ(Skipped(), (Paths{"in/dangling (link)", "in/loop1 (link)", "in/loop2 (link)"}));
  EXPECT_TRUE(last_.failures.empty());

  // A folder argument that is itself a link is followed.
  temp_.MakeLink("via", "in");
  EXPECT_EQ(Listed("via"), Paths{"via/a.txt"});
}

// ".", ".." and an absolute link back to "in" lead to folders already being walked; followed, they
// must still end with a.txt listed once and no failure.
TEST_F(TreeWalkTest, LinkLoopsEndWhenFollowed) {
  temp_.Write("in/sub/a.txt", "a\n");
  temp_.MakeLink("in/sub/up", "..");
  temp_.MakeLink("in/self", ".");
  temp_.MakeLink("in/sub/top", temp_.Path("in"));
  WalkRules follow;
  follow.follow_links = true;
  EXPECT_EQ(Listed("in", follow), Paths{"in/sub/a.txt"});
  EXPECT_TRUE(last_.failures.empty());
}

// Only names that pass the extension filter are reported: pipe.txt is neither listed nor skipped,
// while pipe.md is skipped.
TEST_F(TreeWalkTest, FifosSocketsAndDevicesAreSkippedWhenTheirNamesAreChosen) {
  temp_.Write("in/a.md", "a\n");
  ASSERT_EQ(mkfifo(temp_.Path("in/pipe.md").c_str(), 0644), 0);
  ASSERT_EQ(mkfifo(temp_.Path("in/pipe.txt").c_str(), 0644), 0);
  // Unfollowed, this link is skipped as a link; followed, its target is skipped as a device.
  temp_.MakeLink("in/zero.md", "/dev/zero");
  WalkRules rules;
  rules.extensions = {"md"};
  EXPECT_EQ(Listed("in", rules), Paths{"in/a.md"});
  EXPECT_EQ(Skipped(), (Paths{"in/pipe.md (fifo)", "in/zero.md (link)"}));
  rules.follow_links = true;
  Listed("in", rules);
  EXPECT_EQ(Skipped(), (Paths{"in/pipe.md (fifo)", "in/zero.md (device)"}));
}

TEST_F(TreeWalkTest, HiddenNamesOnlyWithHiddenAndVersionControlFoldersNever) {
  temp_.Write("in/a.txt", "a\n");
  temp_.Write("in/.h.txt", "h\n");
  temp_.Write("in/.hdir/b.txt", "b\n");
  for (const char* folder : {".git", ".hg", ".svn", ".bzr", "_darcs", "CVS"}) {
    temp_.Write(std::string("in/sub/") + folder + "/kept.txt", "k\n");
  }
  temp_.Write("in/file/CVS", "a file of that name is a file\n");
  // A .git that is a file is still left out, even with hidden names on, while the file named CVS
  // is listed.
  temp_.Write("in/worktree/.git", "gitdir: elsewhere\n");

  // Nothing is reported as skipped: hidden and version-control entries are left out without being
  // counted.
  EXPECT_EQ(Listed("in"), (Paths{"in/a.txt", "in/file/CVS"}));
  EXPECT_TRUE(Skipped().empty());
  WalkRules hidden;
  hidden.hidden = true;
  // Hidden names on brings in dot names but none of the version-control folders under in/sub.
  EXPECT_EQ(Listed("in", hidden),
            (Paths{"in/.h.txt", "in/.hdir/b.txt", "in/a.txt", "in/file/CVS"}));
  // Named directly, a hidden or version-control folder is walked.
  EXPECT_EQ(Listed("in/sub/.git"), Paths{"in/sub/.git/kept.txt"});
  EXPECT_EQ(Listed("in/.hdir"), Paths{"in/.hdir/b.txt"});
}

TEST_F(TreeWalkTest, ExtensionsIncludesAndExcludesChooseFiles) {
  for (const char* name : {"a.md", "b.MD", "c.txt", "d.xml", "sub/e.md", "sub/f.txt",
                           "sub/deep/g.txt", "skip/h.md", "mdfile"}) {
    temp_.Write(std::string("in/") + name, "x\n");
  }
  struct Row {
    std::vector<std::string> extensions, includes, excludes;
    Paths listed;
  };
  // Extensions match case-insensitively (b.MD for "md") and never match a name without a dot
  // (mdfile); includes are case-sensitive ("*.md" misses b.MD) and, without a "/", match at any
  // depth (skip/h.md).
  const Row rows[] = {
      {{"md", "txt"},
       {},
       {},
       {"a.md", "b.MD", "c.txt", "skip/h.md", "sub/deep/g.txt", "sub/e.md", "sub/f.txt"}},
      {{}, {"*.md"}, {}, {"a.md", "skip/h.md", "sub/e.md"}},
      // With a "/", a glob matches the path below the folder argument; "*" stays in a name.
      {{}, {"sub/*.txt"}, {}, {"sub/f.txt"}},
      {{}, {"*/*/*.txt", "?.xml"}, {}, {"d.xml", "sub/deep/g.txt"}},
      // An excluded folder is not entered.
      {{}, {}, {"skip", "*.txt"}, {"a.md", "b.MD", "d.xml", "mdfile", "sub/e.md"}},
      {{"md"}, {"[ab]*"}, {"sub/deep"}, {"a.md", "b.MD"}},
      {{}, {"nothing"}, {}, {}},
  };
  for (const Row& row : rows) {
    WalkRules rules;
    rules.extensions = row.extensions;
    rules.includes = row.includes;
    rules.excludes = row.excludes;
    Paths expected;
    for (const std::string& path : row.listed) expected.push_back("in/" + path);
    // The include list is printed on failure to tell the rows apart.
    EXPECT_EQ(Listed("in", rules), expected) << ::testing::PrintToString(row.includes);
  }
}

// A file named on the command line is processed even though it is hidden, has the wrong extension,
// matches the exclude and fails the include; in dry run its path is the only output.
TEST_F(TreeWalkTest, FilesNamedDirectlyAreNeverFiltered) {
  const std::string hidden = temp_.Write(".hidden.log", "x\n");
  const CliRun run = RunWith(
      {"--dry-run", "-p", "5", "-e", "md", "--exclude", "*.log", "--include", "none", hidden});
  EXPECT_EQ(run.status, kExitDone);
  EXPECT_EQ(run.out, hidden + "\n");
}

// -e takes a bare extension: glob characters or a slash are refused with a hint to use --include,
// and an empty value or a lone dot is refused as empty.
TEST_F(TreeWalkTest, ExtensionsThatAreNotExtensionsAreUsageErrors) {
  temp_.Write("in/a.md", "a\n");
  struct Row {
    std::string value;
    std::string message;
  };
  const Row rows[] = {
      {"*.md", "-e: '*.md' is not an extension; use --include '*.md' for a pattern"},
      {"m?", "-e: 'm?' is not an extension; use --include 'm?' for a pattern"},
      {"sub/md", "-e: 'sub/md' is not an extension; use --include 'sub/md' for a pattern"},
      {"", "-e: an extension cannot be empty"},
      {".", "-e: an extension cannot be empty"},
  };
  for (const Row& row : rows) {
    const CliRun run = RunWith({"--dry-run", "-p", "5", "-e", row.value, temp_.Path("in")});
    EXPECT_EQ(run.status, kExitUsage) << row.value;
    // Only the first line of stderr is compared.
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), "quendry-cli: " + row.message);
  }
  // A leading dot is accepted, so ".md" selects a.md as "md" would, and -e may be given more than
  // once.
  const CliRun run = RunWith({"--dry-run", "-p", "5", "-e", ".md", "-e", "txt", temp_.Path("in")});
  EXPECT_EQ(run.status, kExitDone);
  EXPECT_EQ(run.out, temp_.Path("in/a.md") + "\n");
}

// Skipped entries leave the exit status at done and show only as counts in the summary; with -v
// each is also named on its own line.
TEST_F(TreeWalkTest, SkippedEntriesAreCountedNotFailedAndNamedWhenVerbose) {
  temp_.Write("in/a.txt", "a\n");
  // The link name holds a newline, which -v must print quoted, as $'\n', so the name stays on one
  // line.
  temp_.MakeLink("in/l\nk", "a.txt");
  temp_.MakeLink("in/dangling", "nowhere");
  ASSERT_EQ(mkfifo(temp_.Path("in/pipe").c_str(), 0644), 0);
  const std::string out = temp_.MakeFolder("out");
  const Args args = {"-o", out, "-p", "5", "-j", "1", temp_.Path("in")};

  CliRun run = RunWith(args);
  EXPECT_EQ(run.status, kExitDone);
  // The summary is compared up to its first ';': one file written and three skipped, namely the
  // two links and the fifo.
  EXPECT_EQ(run.err.substr(0, run.err.find(';')),
            "quendry-cli: 1 file: 1 written, 0 empty, 0 failed, 3 skipped: 2 link, 1 fifo");

  run = RunWith(Concat({"-v"}, args));
  EXPECT_EQ(run.status, kExitDone);
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = run.err.find('\n', start)) != std::string::npos;
       start = end + 1) {
    lines.push_back(run.err.substr(start, end - start));
  }
  // Three skip lines plus one more; that last line is dropped and the other three, whose order is
  // not fixed, are sorted.
  ASSERT_EQ(lines.size(), 4u) << run.err;
  lines.pop_back();
  std::sort(lines.begin(), lines.end());
  const std::string in = temp_.Path("in");
  EXPECT_EQ(lines, (Paths{"quendry-cli: '" + in + "/l'$'\\n''k': skipped (link)",
                          "quendry-cli: " + in + "/dangling: skipped (link)",
                          "quendry-cli: " + in + "/pipe: skipped (fifo)"}));

  // An include that matches nothing is no failure either.
  run = RunWith(Concat({"--include", "*.none"}, args));
  EXPECT_EQ(run.status, kExitDone);
  EXPECT_EQ(run.err.substr(0, run.err.find(',')), "quendry-cli: 0 files: 0 written");
}

// Swaps folders for links to another folder on a given call, just before the walk opens
// one of them.
class SwapOnCall final : public YieldHook {
 public:
  // call counts from 1: the swap happens on the call-th Yield.
  SwapOnCall(std::vector<std::string> folders, std::string target, int call)
      : folders_(std::move(folders)), target_(std::move(target)), call_(call) {}

  // Each folder is renamed to "<folder>.moved" and a link to the target is put in its place, all
  // within one call; every later call does nothing.
  void Yield() override {
    if (++calls_ != call_) return;
    for (const std::string& folder : folders_) {
      fs::rename(folder, folder + ".moved");
      fs::create_symlink(target_, folder);
    }
  }

 private:
  const std::vector<std::string> folders_;
  const std::string target_;
  const int call_;
  // Counts every Yield, those after the swap included.
  int calls_ = 0;
};

// A folder replaced by a link between its listing and its opening must not be followed: each
// swapped name is skipped as a link, and nothing from outside is listed.
TEST_F(TreeWalkTest, FolderSwappedForALinkDuringTheWalkIsNotFollowed) {
  temp_.Write("outside/o.txt", "o\n");
  temp_.Write("outside/deeper/o.txt", "o\n");
  temp_.Write("in/a/deeper/a.txt", "a\n");
  temp_.MakeFolder("in/b");
  // The walk yields before listing a folder and before each of its entries, "." and ".."
  // included: "in" takes calls 1 to 5, "a" and "b" 6 to 12 in either order, so call 6
  // opens the first of them and call 13 "a/deeper", whichever folder was listed last.
  struct Row {
    std::vector<std::string> swapped;
    int call;
  };
  const Row rows[] = {{{"in/a", "in/b"}, 6}, {{"in/a/deeper"}, 13}};
  for (const Row& row : rows) {
    std::vector<std::string> folders;
    for (const std::string& folder : row.swapped) folders.push_back(temp_.Path(folder));
    SwapOnCall swap(folders, temp_.Path("outside"), row.call);
    // No rules are set, so links are not followed; the swap hook is passed instead of a no-op one.
    last_ = ListInputFiles({temp_.Path("in")}, {}, swap, nullptr);
    EXPECT_EQ(last_.files.size(), 0u);
    Paths expected;
    for (const std::string& folder : row.swapped) expected.push_back(folder + " (link)");
    EXPECT_EQ(Skipped(), expected);
    EXPECT_TRUE(last_.failures.empty());
    // The links are removed and the folders moved back so the next row starts from the same tree;
    // fs::remove deletes the link, not its target.
    for (const std::string& folder : folders) {
      fs::remove(folder);
      fs::rename(folder + ".moved", folder);
    }
  }
}

// 4000 hidden entries, half of them inside .cache: none is listed or recorded as skipped, so
// hidden names are left out without being counted.
TEST_F(TreeWalkTest, ManyHiddenEntriesAreLeftOutUncounted) {
  temp_.Write("in/a.txt", "a\n");
  for (int i = 0; i < 2000; ++i) {
    temp_.Write("in/.cache/f" + std::to_string(i), "x\n");
    temp_.Write("in/.h" + std::to_string(i), "x\n");
  }
  EXPECT_EQ(Listed("in"), Paths{"in/a.txt"});
  EXPECT_TRUE(last_.skipped.empty());
}

}  // namespace
}  // namespace quendry
