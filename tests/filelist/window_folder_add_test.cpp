/*
 * Tests ListFolderTree on real temporary trees: which files a pattern keeps, that hidden folders
 * and folders starting with "~" are still entered, how a root with extra slashes is taken, and
 * that a missing root gives nothing. The fixture passes the NoYield hook and a reporter that only
 * counts calls, so each test can assert that no error was reported.
 */
#include "filelist/window_folder_add.h"

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace quendry {
namespace {

using ::testing::UnorderedElementsAre;

class WindowFolderAddTest : public ::testing::Test {
 protected:
  std::vector<std::string> List(const std::string& root, std::string_view pattern) {
    // The reporter lambda ignores its arguments and only counts, so reports_ is the number of
    // errors the listing reported.
    return ListFolderTree(root, pattern, yield_, [this](auto, int, auto) { ++reports_; });
  }
  TempFolder tree_;
  NoYield yield_;
  int reports_ = 0;
};

TEST_F(WindowFolderAddTest, ListsEveryLevelWithTheAddRules) {
  tree_.Write("t/a.xml", "x");
  tree_.Write("t/~lock.xml", "x");
  tree_.Write("t/.hidden.xml", "x");  // hidden + archive: left out
  // Also hidden, but once made read-only it is expected in the result, unlike .hidden.xml; c.XML
  // below shows the pattern ignores case.
  tree_.Write("t/.read_only.xml", "x");
  chmod(tree_.Path("t/.read_only.xml").c_str(), 0444);
  tree_.Write("t/read_only.xml", "x");
  chmod(tree_.Path("t/read_only.xml").c_str(), 0444);
  tree_.Write("t/b.txt", "x");
  tree_.Write("t/.dir/c.XML", "x");
  tree_.Write("t/.dir/deeper/d.xml", "x");
  tree_.Write("t/~sub/e.xml", "x");  // only names are refused for "~", not folders

  const std::vector<std::string> paths = List(tree_.Path("t"), "*.xml");
  EXPECT_THAT(paths,
              UnorderedElementsAre(tree_.Path("t/a.xml"), tree_.Path("t/.read_only.xml"),
                                   tree_.Path("t/read_only.xml"), tree_.Path("t/.dir/c.XML"),
                                   tree_.Path("t/.dir/deeper/d.xml"), tree_.Path("t/~sub/e.xml")));
  // Breadth first: the deepest file comes last.
  EXPECT_EQ(paths.back(), tree_.Path("t/.dir/deeper/d.xml"));
  EXPECT_EQ(reports_, 0);
}

TEST_F(WindowFolderAddTest, PathsAreCleaned) {
  tree_.Write("t/sub/a.txt", "x");
  EXPECT_THAT(List(tree_.Path("t/"), "*.*"), UnorderedElementsAre(tree_.Path("t/sub/a.txt")));
  // A doubled slash inside the root is accepted too, and the bare "*" pattern keeps the same file
  // as "*.*".
  EXPECT_THAT(List(tree_.root() + "//t", "*"), UnorderedElementsAre(tree_.Path("t/sub/a.txt")));
}

TEST_F(WindowFolderAddTest, MissingRootAddsNothing) {
  EXPECT_THAT(List(tree_.Path("missing"), "*.*"), ::testing::IsEmpty());
  EXPECT_EQ(reports_, 0);
}

}  // namespace
}  // namespace quendry
