/*
 * Tests InputListing, which builds full paths from roots, folders and names added in order, and
 * records for each entry a tree_start offset where the part below its root begins. The first test
 * traces paths and offsets through every kind of add; the second adds enough text to pass one
 * arena block and checks that entries before and after a long name read back whole.
 */
#include "filelist/input_listing.h"

#include <gtest/gtest.h>

#include <string>

namespace quendry {
namespace {

TEST(InputListingTest, PathsAreBuiltFromFoldersAndNames) {
  InputListing listing;
  // AddGiven adds a path taken as it is, so its tree_start is 0.
  listing.AddGiven("given.txt");
  const auto root = listing.AddRoot("tree/");
  listing.AddFile(root, "top.txt");
  // AddRoot and AddFolder return handles to use as parents; they are not entries themselves, which
  // is why size() is 6.
  const auto sub = listing.AddFolder(root, "sub");
  // A newline inside a name is kept as it is.
  const auto deeper = listing.AddFolder(sub, "new\nline");
  listing.AddFile(deeper, "a.txt");
  listing.AddFile(sub, "b.txt");
  const auto other = listing.AddRoot("/");
  listing.AddFile(other, "c.txt");
  // An empty given path is still an entry.
  listing.AddGiven("");

  struct Row {
    std::string path;
    std::size_t tree_start;
  };
  // tree_start is the length of the root text: 5 for "tree/", 1 for "/".
  const Row rows[] = {{"given.txt", 0},      {"tree/top.txt", 5}, {"tree/sub/new\nline/a.txt", 5},
                      {"tree/sub/b.txt", 5}, {"/c.txt", 1},       {"", 0}};
  ASSERT_EQ(listing.size(), std::size(rows));
  for (std::size_t i = 0; i < listing.size(); ++i) {
    EXPECT_EQ(listing[i].path, rows[i].path) << i;
    EXPECT_EQ(listing[i].tree_start, rows[i].tree_start) << i;
  }
}

TEST(InputListingTest, NamesBeyondOneBlockOfTheArenaStayWhole) {
  InputListing listing;
  const auto root = listing.AddRoot("r/");
  // 3 << 20 is 3145728 bytes.
  const std::string long_name(3 << 20, 'x');  // longer than a block
  for (int i = 0; i < 100000; ++i) listing.AddFile(root, "name-" + std::to_string(i) + ".txt");
  listing.AddGiven(long_name);
  listing.AddFile(root, "last");
  EXPECT_EQ(listing[0].path, "r/name-0.txt");
  EXPECT_EQ(listing[99999].path, "r/name-99999.txt");
  EXPECT_EQ(listing[100000].path, long_name);
  EXPECT_EQ(listing[100001].path, "r/last");
  // An index from the middle reads back whole.
  EXPECT_EQ(listing[54321].path, "r/name-54321.txt");
}

}  // namespace
}  // namespace quendry
