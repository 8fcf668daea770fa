/*
 * Tests four text helpers on paths: CleanPath, ListContainsPath, FileNameOf and OutputPathFor. All
 * treat "/" alone as a separator and a backslash as an ordinary character, and compare text
 * exactly.
 */
#include "filelist/path_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quendry {
namespace {

// Each "//" pair becomes "/" in a single left-to-right pass that is not repeated: "a///b" keeps
// its third slash and gives "a//b", four slashes give two, five give three.
TEST(CleanPathTest, CollapsesPairsInOnePass) {
  const struct {
    std::string path;
    std::string cleaned;
  } kCases[] = {
      {"/data//a.xml", "/data/a.xml"},
      {"a//b", "a/b"},
      {"a///b", "a//b"},
      {"a////b", "a//b"},
      {"a/////b", "a///b"},
      {"//x", "/x"},
      {"///x", "//x"},
      {"//", "/"},
      {"", ""},
      {"/data/a.xml", "/data/a.xml"},
      {"/data/sub/", "/data/sub/"},
      {"/data//", "/data/"},
      {"C:\\\\Data\\\\A.XML", "C:\\\\Data\\\\A.XML"},
  };
  for (const auto& c : kCases) EXPECT_EQ(CleanPath(c.path), c.cleaned) << c.path;
}

// A different case, a doubled slash or a trailing space makes a path differ, and an empty list
// contains nothing.
TEST(ListContainsPathTest, ComparesWholeTextExactly) {
  const std::vector<std::string> list = {"/data/A.xml", "/data/b.xml"};
  EXPECT_TRUE(ListContainsPath(list, "/data/A.xml"));
  EXPECT_TRUE(ListContainsPath(list, "/data/b.xml"));
  EXPECT_FALSE(ListContainsPath(list, "/data/a.xml"));
  EXPECT_FALSE(ListContainsPath(list, "/data//A.xml"));
  EXPECT_FALSE(ListContainsPath(list, "/data/A.xml "));
  EXPECT_FALSE(ListContainsPath({}, "/data/A.xml"));
}

// Everything after the last "/" is the name, so a trailing slash gives an empty name.
TEST(FileNameOfTest, TakesTextAfterLastSlash) {
  EXPECT_EQ(FileNameOf("/data/sub/a.xml"), "a.xml");
  EXPECT_EQ(FileNameOf("a.xml"), "a.xml");
  EXPECT_EQ(FileNameOf("/data/sub/"), "");
  EXPECT_EQ(FileNameOf("/data/a\\b.xml"), "a\\b.xml");
  EXPECT_EQ(FileNameOf(""), "");
}

// The input's file name is appended to the folder, with a slash added only if the folder does not
// already end in one; "out//" is kept as it is, not cleaned.
TEST(OutputPathTest, JoinsFolderAndFileNameWithOneSlash) {
  struct Row {
    const char* folder;
    const char* input;
    const char* expected;
  };
  const Row rows[] = {
      {"out", "in/a.xml", "out/a.xml"},
      {"out/", "/data/in/a.xml", "out/a.xml"},
      {"/", "a.xml", "/a.xml"},
      {"out", "plain", "out/plain"},
      {"out//", "x/y/z.txt", "out//z.txt"},
      {"out", "back\\slash.xml", "out/back\\slash.xml"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(OutputPathFor(row.folder, row.input), row.expected) << row.folder << " " << row.input;
  }
}

}  // namespace
}  // namespace quendry
