#include "filelist/path_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quendry {
namespace {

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

TEST(ListContainsPathTest, ComparesWholeTextExactly) {
  const std::vector<std::string> list = {"/data/A.xml", "/data/b.xml"};
  EXPECT_TRUE(ListContainsPath(list, "/data/A.xml"));
  EXPECT_TRUE(ListContainsPath(list, "/data/b.xml"));
  EXPECT_FALSE(ListContainsPath(list, "/data/a.xml"));
  EXPECT_FALSE(ListContainsPath(list, "/data//A.xml"));
  EXPECT_FALSE(ListContainsPath(list, "/data/A.xml "));
  EXPECT_FALSE(ListContainsPath({}, "/data/A.xml"));
}

TEST(FileNameOfTest, TakesTextAfterLastSlash) {
  EXPECT_EQ(FileNameOf("/data/sub/a.xml"), "a.xml");
  EXPECT_EQ(FileNameOf("a.xml"), "a.xml");
  EXPECT_EQ(FileNameOf("/data/sub/"), "");
  EXPECT_EQ(FileNameOf("/data/a\\b.xml"), "a\\b.xml");
  EXPECT_EQ(FileNameOf(""), "");
}

}  // namespace
}  // namespace quendry
