/*
 * Tests GetSubDirectories2016, which takes a queue of folder entries ending in "/" and appends the
 * subfolders it finds breadth first, reporting errors through an ErrorReporter. ScriptedYield
 * counts each yield the walk makes and can act at a chosen one, so the parameterized cases can
 * delete folders at exact moments and check both the final queue and the steps reported. The
 * fixture keeps every report so tests can assert that none happened.
 */
#include "filelist/window_folder_walk.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace quendry {
namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// One call to the reporter, copied out of the string views it was given.
struct Report {
  std::string location;
  int step;
  std::string text;
};

// Runs an action at every yield, given the yield's number counted from 1.
class ScriptedYield final : public YieldHook {
 public:
  explicit ScriptedYield(std::function<void(int)> action = {}) : action_(std::move(action)) {}
  void Yield() override {
    ++calls_;
    if (action_) action_(calls_);
  }
  int calls() const { return calls_; }

 private:
  std::function<void(int)> action_;
  int calls_ = 0;
};

// The subfolder names of a folder in the order the system enumerates them.
std::vector<std::string> SubfolderNames(const std::string& folder) {
  std::vector<std::string> names;
  // The expected order is taken from the system's own enumeration, since the walk keeps that order
  // and it need not be alphabetical.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  }
  return names;
}

class WindowFolderWalkTest : public ::testing::Test {
 protected:
  // The queue is taken by value, filled in place by the call and returned whole, so results
  // include the starting entries.
  std::vector<std::string> Walk(std::vector<std::string> queue, bool recursive = true) {
    GetSubDirectories2016(queue, recursive, yield_, reporter_);
    return queue;
  }
  std::string Entry(const std::string& relative) const { return tree_.Path(relative) + "/"; }

  TempFolder tree_;
  ScriptedYield yield_;
  std::vector<Report> reports_;
  ErrorReporter reporter_ = [this](std::string_view location, int step, std::string_view text) {
    reports_.push_back({std::string(location), step, std::string(text)});
  };
};

TEST_F(WindowFolderWalkTest, AppendsBreadthFirstInEnumerationOrder) {
  tree_.MakeFolder("w/a/a1");
  tree_.MakeFolder("w/b/b1");
  tree_.Write("w/a/file.xml", "x");
  // With exactly two subfolders, whichever comes first here must come first in the walk, and its
  // child before the other's child.
  const std::vector<std::string> level1 = SubfolderNames(tree_.Path("w"));
  ASSERT_EQ(level1.size(), 2u);
  const std::string first = level1[0];
  const std::string second = level1[1];

  // The start, both first-level folders, then their children in the same order; with recursion off
  // only the first level is appended.
  EXPECT_THAT(Walk({Entry("w")}),
              ElementsAreArray({Entry("w"), Entry("w/" + first), Entry("w/" + second),
                                Entry("w/" + first + "/" + first + "1"),
                                Entry("w/" + second + "/" + second + "1")}));
  EXPECT_THAT(Walk({Entry("w")}, false),
              ElementsAreArray({Entry("w"), Entry("w/" + first), Entry("w/" + second)}));
  EXPECT_THAT(reports_, IsEmpty());
}

TEST_F(WindowFolderWalkTest, WalksHiddenFoldersAndLeavesOutBadNames) {
  const std::vector<std::string> kept = {".hidden", "..dots", "caf\xC3\xA9", "with space"};
  const std::vector<std::string> refused = {"tab\tname", "what?", "latin1\xE9", "c1\xC2\x85"};
  for (const std::string& name : kept) tree_.MakeFolder("w/" + name + "/below");
  for (const std::string& name : refused) tree_.MakeFolder("w/" + name + "/below");
  tree_.Write("w/file", "x");

  const std::vector<std::string> queue = Walk({Entry("w")});
  for (const std::string& name : kept) {
    EXPECT_THAT(queue, ::testing::Contains(Entry("w/" + name + "/below"))) << name;
  }
  // 1 + 2 * 4 = 9: the start entry, then each kept folder and its "below"; the file and every
  // refused folder, with what lies below it, add nothing.
  EXPECT_EQ(queue.size(), 1 + 2 * kept.size());
  EXPECT_THAT(reports_, IsEmpty());
}

TEST_F(WindowFolderWalkTest, FollowsLinksButNeverWalksAFolderTwice) {
  tree_.MakeFolder("w/a");
  tree_.MakeLink("w/a/up", "..");
  tree_.MakeLink("w/a/self", ".");
  tree_.MakeLink("w/a/loop", "loop");
  tree_.MakeFolder("outside/inner");
  tree_.MakeLink("w/out", "../outside");

  // "up" and "self" lead back to folders already queued and "loop" points at itself, so none adds
  // an entry; "out" leads outside the tree and is walked like a folder, under its link name.
  EXPECT_THAT(Walk({Entry("w")}),
              ::testing::UnorderedElementsAre(Entry("w"), Entry("w/a"), Entry("w/out"),
                                              Entry("w/out/inner")));
}

TEST_F(WindowFolderWalkTest, EntryThatIsNoFolderStaysButIsNotWalked) {
  tree_.Write("file", "x");
  tree_.MakeFolder("w/a");
  // An entry that is a file or is missing keeps its place and adds nothing; only w is walked, and
  // no report is made.
  EXPECT_THAT(Walk({Entry("file"), Entry("missing"), Entry("w")}),
              ElementsAreArray({Entry("file"), Entry("missing"), Entry("w"), Entry("w/a")}));
  EXPECT_THAT(reports_, IsEmpty());
}

// Folders that vanish while the walk runs, removed by the yield of the given number.
struct VanishCase {
  std::string name;
  std::vector<std::string> folders;
  std::vector<std::string> queue;
  // Pairs of yield number and relative folder to delete at that yield.
  std::vector<std::pair<int, std::string>> removals;
  std::vector<std::string> result;
  // The step argument of each expected report, in order.
  std::vector<int> reported_steps;
  friend void PrintTo(const VanishCase& c, std::ostream* out) { *out << c.name; }
};

class FolderWalkVanishTest : public WindowFolderWalkTest,
                             public ::testing::WithParamInterface<VanishCase> {};

TEST_P(FolderWalkVanishTest, RemovesOrReportsAsTheWalkReached) {
  const VanishCase& c = GetParam();
  for (const std::string& name : c.folders) tree_.MakeFolder(name);
  std::vector<std::string> queue;
  for (const std::string& name : c.queue) queue.push_back(Entry(name));
  // The deletion runs inside the yield, so its moment is fixed by the yield count described above
  // the cases.
  ScriptedYield yield([&](int call) {
    for (const auto& [at, name] : c.removals) {
      if (at == call) std::filesystem::remove_all(tree_.Path(name));
    }
  });
  GetSubDirectories2016(queue, true, yield, reporter_);

  std::vector<std::string> expected;
  for (const std::string& name : c.result) expected.push_back(Entry(name));
  EXPECT_THAT(queue, ElementsAreArray(expected));
  std::vector<int> steps;
  for (const Report& report : reports_) {
    steps.push_back(report.step);
    // Every report in these cases must come from the folder walk and carry the system's text for a
    // missing path; only the steps differ.
    EXPECT_EQ(report.location, kFolderWalkLocation);
    EXPECT_EQ(report.text, "No such file or directory");
  }
  EXPECT_THAT(steps, ElementsAreArray(c.reported_steps));
}

// Yields: one per entry examined, one per folder entry enumerated ("." and ".." too),
// one per folder appended.
INSTANTIATE_TEST_SUITE_P(
    Cases, FolderWalkVanishTest,
    ::testing::Values(
        // After the first enumeration of the call: removed from the queue, no report.
        VanishCase{"AfterFirstEnumeration", {"p", "v"}, {"p", "v"}, {{4, "v"}}, {"p"}, {}},
        VanishCase{"SeveralAfterFirstEnumeration",
                   {"p", "v1", "v2"},
                   {"p", "v1", "v2"},
                   {{4, "v1"}, {5, "v2"}},
                   {"p"},
                   {}},
        // Before it: reported once, then removed when it cannot be enumerated.
        VanishCase{"BeforeFirstEnumeration", {"v", "p"}, {"v", "p"}, {{1, "v"}}, {"p"}, {3}},
        // Gone before it is examined: stays in the queue, not walked.
        VanishCase{"BeforeExamined", {"p", "v"}, {"p", "v"}, {{2, "v"}}, {"p", "v"}, {}},
        // A subfolder gone between the test and the append is reported, then appended.
        VanishCase{"WhileAppending", {"p/c"}, {"p"}, {{8, "p/c"}}, {"p", "p/c"}, {8}}),
    [](const auto& instance) { return instance.param.name; });

TEST_F(WindowFolderWalkTest, UnreadableFolderIsRemovedWithoutReport) {
  // Root ignores permission bits, so the locked folder would stay readable and the expectation
  // would not hold.
  if (geteuid() == 0) GTEST_SKIP() << "permissions are not enforced for root";
  tree_.MakeFolder("w/locked/below");
  tree_.MakeFolder("w/open/below");
  // Mode 0 makes "locked" unreadable: it must drop out of the queue without a report, and its
  // "below" is never reached.
  chmod(tree_.Path("w/locked").c_str(), 0);
  EXPECT_THAT(Walk({Entry("w")}),
              ::testing::UnorderedElementsAre(Entry("w"), Entry("w/open"), Entry("w/open/below")));
  EXPECT_THAT(reports_, IsEmpty());
}

TEST_F(WindowFolderWalkTest, WhatTheYieldThrowsEndsTheWalk) {
  tree_.MakeFolder("w/a/b");
  // The third yield throws; the exception must leave the walk as it is, and nothing may be
  // reported for it.
  ScriptedYield yield([](int call) {
    if (call == 3) throw std::runtime_error("closing");
  });
  std::vector<std::string> queue = {Entry("w")};
  EXPECT_THROW(GetSubDirectories2016(queue, true, yield, reporter_), std::runtime_error);
  EXPECT_THAT(reports_, IsEmpty());
}

}  // namespace
}  // namespace quendry
