/*
 * Tests OutputPathFor, which joins the -o folder with the part of the input path after its last
 * slash, and FileNameOf, which gives that part.
 */
#include "cli/output_path.h"

#include <gtest/gtest.h>

namespace quendry {
namespace {

TEST(OutputPathTest, JoinsFolderAndFileNameWithOneSlash) {
  struct Row {
    const char* folder;
    const char* input;
    const char* expected;
  };
  // A slash is added only when the folder does not already end with one, so out// keeps both
  // slashes. A backslash is part of the name, not a separator.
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

TEST(OutputPathTest, FileNameIsThePartAfterTheLastSlash) {
  EXPECT_EQ(FileNameOf("/a/b/c.xml"), "c.xml");
  EXPECT_EQ(FileNameOf("c.xml"), "c.xml");
  // A path that ends in a slash has an empty name.
  EXPECT_EQ(FileNameOf("a/"), "");
}

}  // namespace
}  // namespace quendry
