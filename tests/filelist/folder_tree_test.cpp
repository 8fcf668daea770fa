/*
 * Tests ListFolderTree, which walks a root folder and every folder below it and returns the full
 * paths of the files that match a wildcard. The fixture passes a NoYield object and a callback
 * that only counts reports, so each test can also require that nothing was reported. The cases
 * check which files the add rules keep, that deeper levels come after shallower ones, that doubled
 * or trailing slashes in the root do not appear in the returned paths, and that a missing root
 * gives nothing.
 */
#include "filelist/folder_tree.h"

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/filelist/temp_tree.h"

namespace quendry {
namespace {

using ::testing::UnorderedElementsAre;

class FolderTreeTest : public ::testing::Test {
 protected:
  std::vector<std::string> List(const std::string& root, std::string_view pattern) {
    // The callback ignores its three arguments and only counts calls.
    return ListFolderTree(root, pattern, yield_, [this](auto, int, auto) { ++reports_; });
  }
  testing::TempTree tree_;
  NoYield yield_;
  int reports_ = 0;
};

TEST_F(FolderTreeTest, ListsEveryLevelWithTheAddRules) {
  tree_.MakeFile("t/a.xml");
  // The expected list shows that file names starting with "~" are left out.
  tree_.MakeFile("t/~lock.xml");
  tree_.MakeFile("t/.hidden.xml");  // hidden + archive: left out
  // This file is hidden too, but because it is read-only the expected list keeps it, unlike
  // .hidden.xml.
  tree_.MakeFile("t/.read_only.xml");
  chmod(tree_.Path("t/.read_only.xml").c_str(), 0444);
  tree_.MakeFile("t/read_only.xml");
  chmod(tree_.Path("t/read_only.xml").c_str(), 0444);
  tree_.MakeFile("t/b.txt");
  // Folders whose names start with a dot are still walked, here two levels down, and "*.xml"
  // matches "c.XML" regardless of case.
  tree_.MakeFile("t/.dir/c.XML");
  tree_.MakeFile("t/.dir/deeper/d.xml");
  tree_.MakeFile("t/~sub/e.xml");  // only names are refused for "~", not folders

  const std::vector<std::string> paths = List(tree_.Path("t"), "*.xml");
  EXPECT_THAT(paths,
              UnorderedElementsAre(tree_.Path("t/a.xml"), tree_.Path("t/.read_only.xml"),
                                   tree_.Path("t/read_only.xml"), tree_.Path("t/.dir/c.XML"),
                                   tree_.Path("t/.dir/deeper/d.xml"), tree_.Path("t/~sub/e.xml")));
  // Breadth first: the deepest file comes last.
  EXPECT_EQ(paths.back(), tree_.Path("t/.dir/deeper/d.xml"));
  // Files that are left out cause no report.
  EXPECT_EQ(reports_, 0);
}

TEST_F(FolderTreeTest, PathsAreCleaned) {
  tree_.MakeFile("t/sub/a.txt");
  // The trailing slash on the root is not doubled in the returned path, and the folder "sub" is
  // not itself returned.
  EXPECT_THAT(List(tree_.Path("t/"), "*.*"), UnorderedElementsAre(tree_.Path("t/sub/a.txt")));
  // A doubled slash after the root is collapsed in the result, and "*" finds the same file as
  // "*.*".
  EXPECT_THAT(List(tree_.root() + "//t", "*"), UnorderedElementsAre(tree_.Path("t/sub/a.txt")));
}

TEST_F(FolderTreeTest, MissingRootAddsNothing) {
  // A missing root is neither an error nor a report.
  EXPECT_THAT(List(tree_.Path("missing"), "*.*"), ::testing::IsEmpty());
  EXPECT_EQ(reports_, 0);
}

}  // namespace
}  // namespace quendry
