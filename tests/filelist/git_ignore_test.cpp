// What git ignores is left out of a walk: the decisions compared with git's own.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "filelist/git_work_tree.h"
#include "filelist/input_list.h"
#include "tests/support/temp_folder.h"

namespace quendry {
namespace {

namespace fs = std::filesystem;

using Paths = std::vector<std::string>;
using Files = std::map<std::string, std::string>;  // path below the work tree -> content

// Each test builds one or more work trees inside temp_ and compares what ListInputFiles keeps with
// what git itself reports as ignored.
class GitIgnoreTest : public ::testing::Test {
 protected:
  // No user's git settings reach the test: git and the walk see a home of its own.
  void SetUp() override {
    // HOME and XDG_CONFIG_HOME point into the temporary folder, so git's default user ignore file
    // is the one a test writes under home/.config/git; GIT_CONFIG_NOSYSTEM keeps git from reading
    // the system settings.
    setenv("HOME", temp_.MakeFolder("home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", temp_.MakeFolder("home/.config").c_str(), 1);
    setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
  }

  void Git(const std::string& arguments) {
    // Output is discarded; a failing ASSERT here leaves only this helper, so its caller keeps
    // running.
    ASSERT_EQ(std::system(("git " + arguments + " >/dev/null").c_str()), 0) << arguments;
  }

  // Makes a work tree at `folder` holding `files`; "info/exclude" goes into its repository.
  void MakeWorkTree(const std::string& folder, const Files& files) {
    Git("init -q " + temp_.Path(folder));
    for (const auto& [path, content] : files) {
      // Only the key "info/exclude" is redirected, to .git/info/exclude; every other key is a path
      // below the work tree.
      temp_.Write(folder + "/" + (path == "info/exclude" ? ".git/" : "") + path, content);
    }
  }

  // The paths a walk of `folder` lists, below it, sorted; hidden names included.
  Paths Listed(const std::string& folder, bool git_ignore = true) {
    WalkRules rules;
    // hidden = true lets dot files such as .gitignore reach the result; git_ignore = false gives
    // the same walk with git's rules turned off.
    rules.hidden = true;
    rules.git_ignore = git_ignore;
    NoYield no_yield;
    const InputList list = ListInputFiles({temp_.Path(folder)}, rules, no_yield, nullptr);
    // Any failure while walking fails the test, since every file in these trees should be
    // readable.
    EXPECT_TRUE(list.failures.empty());
    Paths paths;
    for (std::size_t i = 0; i < list.files.size(); ++i) {
      // Strips the folder and its slash, e.g. "<temp>/tree0/sub/b.log" becomes "sub/b.log".
      paths.push_back(list.files[i].path.substr(temp_.Path(folder).size() + 1));
    }
    // Sorted so the result compares equal to NotIgnoredByGit's std::set order.
    std::sort(paths.begin(), paths.end());
    return paths;
  }

  // The files below `folder` that `git check-ignore --no-index` does not call ignored.
  Paths NotIgnoredByGit(const std::string& folder) {
    const std::string root = temp_.Path(folder);
    std::string list;
    std::set<std::string> all;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::end(it); ++it) {
      // disable_recursion_pending keeps the iterator out of .git, and continue drops the entry
      // itself, whether .git is a folder or a file.
      if (it->path().filename() == ".git") {
        it.disable_recursion_pending();
        continue;
      }
      if (!it->is_regular_file()) continue;
      const std::string path = fs::relative(it->path(), root).string();
      all.insert(path);
      // NUL-separated, to match "-z", so a name with spaces or newlines reaches git whole.
      list += path + '\0';
    }
    // The list and git's answer live in temp_'s top level, outside every work tree, so they never
    // appear in a walk.
    temp_.Write("list", list);
    // Exit status 1 when nothing is ignored.
    std::system(("git -C " + root + " check-ignore --no-index -z --stdin <" + temp_.Path("list") +
                 " >" + temp_.Path("ignored"))
                    .c_str());
    const std::string ignored = ReadBytes(temp_.Path("ignored"));
    for (std::size_t start = 0, end; (end = ignored.find('\0', start)) != std::string::npos;
         start = end + 1) {
      // Each NUL-terminated path git reports as ignored is removed; what remains is the set git
      // would keep.
      all.erase(ignored.substr(start, end - start));
    }
    return Paths(all.begin(), all.end());
  }

  TempFolder temp_;
};

// Many rules of each kind, in an order where later ones override earlier ones.
std::string ManyRules() {
  std::string rules;
  // 10000 rules in three shapes: plain names, extension patterns and patterns with a slash in the
  // middle.
  for (int i = 0; i < 4000; ++i) rules += "name" + std::to_string(i) + "\n";
  for (int i = 0; i < 4000; ++i) rules += "*.e" + std::to_string(i) + "\n";
  for (int i = 0; i < 2000; ++i) rules += "dir" + std::to_string(i) + "/*.x\n";
  return rules + "!name7\n!keep.e9\ndir5/*.x\nname7\n";
}

TEST_F(GitIgnoreTest, DecisionsAreGitsOwn) {
  struct Row {
    const char* what;
    Files files;
  };
  // The rows hold inputs only; the expected result for each row is git's own answer, so a row
  // needs no hand-written list.
  const Row rows[] = {
      {"names, comments, negation",
       {{".gitignore", "# comment\n\n*.log\n!keep.log\n#kept.txt\n"},
        {"a.log", ""},
        {"keep.log", ""},
        {"sub/b.log", ""},
        {"sub/keep.log", ""},
        {"kept.txt", ""},
        {"#kept.txt", ""}}},
      {"folders only, anchored, slash in the middle",
       {{".gitignore", "build/\n/top.txt\ndoc/*.md\nsub/x/\n"},
        {"build/a", ""},
        {"sub/build/b", ""},
        {"other/build", ""},
        {"top.txt", ""},
        {"sub/top.txt", ""},
        {"doc/a.md", ""},
        {"doc/deep/b.md", ""},
        {"sub/doc/c.md", ""},
        {"sub/x/y", ""},
        {"x/y", ""}}},
      {"double stars",
       {{".gitignore", "**/gen\nlogs/**\na/**/z.txt\n**/cache/*.tmp\nq**r\n"},
        {"gen/1", ""},
        {"x/y/gen/2", ""},
        {"logs/1", ""},
        {"logs/deep/2", ""},
        {"a/z.txt", ""},
        {"a/b/z.txt", ""},
        {"a/b/c/z.txt", ""},
        {"b/z.txt", ""},
        {"cache/q.tmp", ""},
        {"m/cache/r.tmp", ""},
        {"m/cache/s.txt", ""},
        {"qxr", ""},
        {"q/r", ""}}},
      {"a file in an excluded folder cannot be re-included",
       {{".gitignore", "out/\n!out/keep.txt\nlib/*\n!lib/keep/\n"},
        {"out/keep.txt", ""},
        {"out/x", ""},
        {"lib/a", ""},
        {"lib/keep/b", ""}}},
      {"escapes, trailing spaces, classes",
       {{".gitignore", "\\#hash\n\\!bang\nspace\\ \ntrail   \nx[ab].c\n[!m]n.c\n"},
        {"#hash", ""},
        {"!bang", ""},
        {"space ", ""},
        {"space", ""},
        {"trail", ""},
        {"xa.c", ""},
        {"xb.c", ""},
        {"xc.c", ""},
        {"an.c", ""},
        {"mn.c", ""}}},
      {"nested ignore files override the ones above",
       {{".gitignore", "*.txt\n"},
        {"sub/.gitignore", "!keep.txt\n"},
        {"sub/deeper/.gitignore", "/only.md\nx/y.txt\n"},
        {"a.txt", ""},
        {"sub/keep.txt", ""},
        {"sub/b.txt", ""},
        {"sub/deeper/only.md", ""},
        {"sub/deeper/x/only.md", ""},
        {"sub/deeper/x/y.txt", ""},
        {"sub/deeper/x/y.md", ""}}},
      {"everything but a few, by negation",
       {{".gitignore", "/*\n!/src/\n/src/*\n!/src/keep.c\n!.gitignore\n"},
        {"top.c", ""},
        {"src/keep.c", ""},
        {"src/drop.c", ""},
        {"src/sub/keep.c", ""},
        {"other/keep.c", ""}}},
      {"odd lines",
       {{".gitignore", "/\n!\n\\\nx/**/\n**\n!*.md\n!*/\n"},
        {"a.md", ""},
        {"b.txt", ""},
        {"x/c.md", ""},
        {"x/y/d.md", ""},
        {"z/e.txt", ""}}},
      {"CR LF line ends and a byte-order mark",
       {{".gitignore", "\xEF\xBB\xBF*.log\r\nbuild/\r\n\r\n"},
        {"a.log", ""},
        {"build/x", ""},
        {"c.txt", ""}}},
      {"the repository's exclude file",
       {{"info/exclude", "excl.*\n!sub/excl.keep\n"},
        {".gitignore", "!excl.b\n"},
        {"excl.a", ""},
        {"excl.b", ""},
        {"sub/excl.c", ""},
        {"sub/excl.keep", ""},
        {"notexcl", ""}}},
      {"many rules",
       {{".gitignore", ManyRules()},
        {"name3", ""},
        {"name7", ""},
        {"sub/name3999", ""},
        {"name4000", ""},
        {"a.e12", ""},
        {"keep.e9", ""},
        {"b.e9", ""},
        {"a.e4000", ""},
        {"dir5/a.x", ""},
        {"dir1999/b.x", ""},
        {"dir2000/c.x", ""},
        {"sub/dir5/d.x", ""}}},
  };
  int number = 0;
  for (const Row& row : rows) {
    // Each row gets its own folder (tree0, tree1, ...), so ignore files from one row never reach
    // another.
    const std::string tree = "tree" + std::to_string(number++);
    MakeWorkTree(tree, row.files);
    EXPECT_EQ(Listed(tree), NotIgnoredByGit(tree)) << row.what;
    // From a folder below the top, the ignore files above it apply too.
    if (fs::is_directory(temp_.Path(tree + "/sub"))) {
      Paths below;
      for (const std::string& path : NotIgnoredByGit(tree)) {
        // Strips the four characters of "sub/", e.g. "sub/keep.log" becomes "keep.log"; the order
        // stays sorted.
        if (path.starts_with("sub/")) below.push_back(path.substr(4));
      }
      EXPECT_EQ(Listed(tree + "/sub"), below) << row.what;
    }
  }
}

TEST_F(GitIgnoreTest, UsersExcludesFileFromTheConfigurationOrItsDefault) {
  MakeWorkTree("repo", {{"a.bak", ""}, {"b.tmp", ""}, {"c.txt", ""}});
  // This is git's default user ignore file under the XDG_CONFIG_HOME set in SetUp.
  temp_.Write("home/.config/git/ignore", "*.bak\n");
  EXPECT_EQ(Listed("repo"), (Paths{"b.tmp", "c.txt"}));
  temp_.Write("excludes", "*.tmp\n");
  // Once core.excludesFile is set in the repository, the default file no longer applies: *.bak
  // files come back and *.tmp files go.
  Git("-C " + temp_.Path("repo") + " config core.excludesFile " + temp_.Path("excludes"));
  EXPECT_EQ(Listed("repo"), (Paths{"a.bak", "c.txt"}));
  EXPECT_EQ(Listed("repo"), NotIgnoredByGit("repo"));
}

TEST_F(GitIgnoreTest, WorkTreesMetInsideAWalkBringTheirOwnRules) {
  // A work tree whose .git is a file, as for linked work trees and submodules.
  Git("init -q --separate-git-dir=" + temp_.Path("store") + " " + temp_.Path("top/linked"));
  ASSERT_TRUE(fs::is_regular_file(temp_.Path("top/linked/.git")));
  temp_.Write("top/linked/.gitignore", "*.log\n");
  temp_.Write("top/linked/a.log", "");
  temp_.Write("top/linked/a.txt", "");
  temp_.Write("top/plain/b.log", "");
  // The linked tree's *.log rule drops a.log but not plain/b.log in a sibling folder, and the .git
  // file itself is not listed.
  EXPECT_EQ(Listed("top"), (Paths{"linked/.gitignore", "linked/a.txt", "plain/b.log"}));
  EXPECT_EQ(Listed("top/linked"), (Paths{".gitignore", "a.txt"}));

  // A work tree inside another follows its own rules only.
  MakeWorkTree("outer", {{".gitignore", "*.txt\n"}, {"a.txt", ""}});
  // outer's "*.txt" does not reach inner/b.txt, while inner's own "*.md" drops c.md.
  MakeWorkTree("outer/inner", {{".gitignore", "*.md\n"}, {"b.txt", ""}, {"c.md", ""}});
  EXPECT_EQ(Listed("outer"), (Paths{".gitignore", "inner/.gitignore", "inner/b.txt"}));
  // With git rules off every file is listed, but the .git folders still are not.
  EXPECT_EQ(Listed("outer", false),
            (Paths{".gitignore", "a.txt", "inner/.gitignore", "inner/b.txt", "inner/c.md"}));
}

// Each "**" run is placed once, left to right: a file of many of them against a deep path
// takes time in proportion to the path, not to its power.
TEST_F(GitIgnoreTest, ManyDoubleStarsAgainstADeepPathEndQuickly) {
  std::string deep = "a";
  // A path 40 levels deep: "a/a/.../a".
  for (int i = 1; i < 40; ++i) deep += "/a";
  std::string many_stars;
  for (int i = 0; i < 13; ++i) many_stars += "a/**/";
  // No path holds "b", so the first rule has to fail after trying its placements; the second
  // ignores y.txt and keeps x.txt.
  MakeWorkTree("repo", {{".gitignore", many_stars + "b\n" + many_stars + "y.txt\n"},
                        {deep + "/x.txt", ""},
                        {deep + "/y.txt", ""}});
  EXPECT_EQ(Listed("repo"), (Paths{".gitignore", deep + "/x.txt"}));
}

// git's check of the repository's owner stands: a repository it refuses brings no rule.
TEST_F(GitIgnoreTest, RepositoryOfAnotherOwnerBringsNoRules) {
  // Only root can give the repository to another user with chown.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the repository away";
  MakeWorkTree("repo", {{".gitignore", "*.log\n"}, {"a.log", ""}, {"b.txt", ""}});
  // Before the change of owner the repository's rule applies.
  EXPECT_EQ(Listed("repo"), (Paths{".gitignore", "b.txt"}));
  ASSERT_EQ(std::system(("chown -R 12345:12345 " + temp_.Path("repo")).c_str()), 0);
  // After the change, a.log comes back because the repository brings no rule.
  EXPECT_EQ(Listed("repo"), (Paths{".gitignore", "a.log", "b.txt"}));
}

TEST_F(GitIgnoreTest, IgnoreFilesThatCannotBeReadAddNoRule) {
  MakeWorkTree("repo", {{".gitignore", "*.log\n"}, {"a.log", ""}, {"b.txt", ""}});
  // A folder named .gitignore cannot be read as a file.
  temp_.MakeFolder("repo/folder/.gitignore");
  temp_.Write("repo/folder/c.log", "");
  temp_.Write("repo/fifo/d.log", "");
  // Opening a FIFO for reading waits for a writer, so the walk must not read it as an ignore file
  // or it would hang.
  ASSERT_EQ(mkfifo(temp_.Path("repo/fifo/.gitignore").c_str(), 0644), 0);
  temp_.Write("elsewhere", "*.txt\n");
  // The link's target ignores *.txt, yet e.txt is listed, so an ignore file that is a link adds no
  // rule; none of the three unreadable entries is listed.
  temp_.MakeLink("repo/linked/.gitignore", temp_.Path("elsewhere"));
  temp_.Write("repo/linked/e.txt", "");
  EXPECT_EQ(Listed("repo"), (Paths{".gitignore", "b.txt", "linked/e.txt"}));
}

// libgit2 is started only where a repository may be found; anywhere else a walk reads no
// certificates or settings of git's.
TEST_F(GitIgnoreTest, RepositoryIsLookedForOnlyWhereOneMayBe) {
  // If the temporary folder already lies inside a repository, every upward search would find it
  // and the cases would not hold.
  if (MayFindGitRepository(temp_.Path(""), true))
    GTEST_SKIP() << "the test folder is in a repository";
  MakeWorkTree("tree", {{"a/b/file", ""}});
  Git("init -q --bare " + temp_.Path("bare.git"));
  temp_.Write("gitlink/.git", "gitdir: " + temp_.Path("tree/.git") + "\n");
  temp_.MakeFolder("plain/sub");
  // The cases cover a plain folder, a normal work tree, a bare repository, a .git file pointing to
  // another repository, and a link into a work tree.
  temp_.MakeLink("via", temp_.Path("tree/a"));
  struct Case {
    std::string folder;
    bool search_upward;
    bool may_find;
  };
  // Without search_upward only the folder itself is examined, so "tree/a/b" finds nothing but
  // "tree" does.
  const std::vector<Case> cases = {
      {"plain/sub", true, false}, {"plain", false, false},  {"tree/a/b", true, true},
      {"tree/a/b", false, false}, {"tree", false, true},    {"bare.git/objects", true, true},
      {"bare.git", false, true},  {"gitlink", false, true}, {"via", true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MayFindGitRepository(temp_.Path(c.folder), c.search_upward), c.may_find)
        << c.folder << (c.search_upward ? " upward" : "");
    // git's own search upward agrees.
    if (c.search_upward) {
      const std::string git =
          "git -C " + temp_.Path(c.folder) + " rev-parse --git-dir >/dev/null 2>&1";
      // rev-parse --git-dir exits 0 only where git finds a repository, so each upward case is
      // checked against git too.
      EXPECT_EQ(std::system(git.c_str()) == 0, c.may_find) << c.folder;
    }
  }
  // Through the link the work tree's top is reported as the real folder with a trailing slash, not
  // the link path.
  EXPECT_EQ(FindGitWorkTree(temp_.Path("via"), true)->top, temp_.Path("tree") + "/");
}

}  // namespace
}  // namespace quendry
