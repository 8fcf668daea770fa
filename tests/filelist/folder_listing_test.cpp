/*
 * Tests ListFolderFiles, which returns the names of the regular files directly in one folder that
 * match a wildcard pattern. Before each test the fixture fills a temporary folder with plain
 * files, a read-only file, an empty subfolder and three symbolic links. The tests check which
 * names each pattern selects, that the result keeps the order the system enumerates in, that a
 * missing path, a file path or an empty folder gives no names, and that a folder the system
 * refuses to enumerate throws std::system_error.
 */
#include "filelist/folder_listing.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "tests/support/temp_folder.h"

namespace quendry {
namespace {

using ::testing::IsEmpty;
using ::testing::UnorderedElementsAreArray;

class FolderListingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The names differ in case, leading dot, extension count and absence, and one begins with a
    // two-byte UTF-8 character; every file gets the same one-byte content.
    for (const char* name :
         {"a.xml", "B.XML", ".hidden.xml", "c.txt", "noext", "a.xml.bak", "\xC3\x84pfel.xml"}) {
      tree_.Write(name, "x");
    }
    tree_.Write(".read_only.xml", "x");
    // Mode 0444 makes the file read-only; the pattern cases still expect it listed, so read-only
    // files are not left out.
    chmod(tree_.Path(".read_only.xml").c_str(), 0444);
    tree_.MakeFolder("folder.xml");
    // Three links: one to a file, which is listed like a file; one to nothing and one to a folder,
    // which no pattern ever lists.
    tree_.MakeLink("link.xml", "a.xml");
    tree_.MakeLink("dangling.xml", "missing.xml");
    tree_.MakeLink("folder_link.xml", "folder.xml");
  }
  TempFolder tree_;
};

// Matching ignores case for ASCII and for the two-byte letter, "?" takes exactly one character,
// and "*" and "*.*" select the same set, "noext" included; folder.xml is never named even when the
// pattern is its exact name.
TEST_F(FolderListingTest, PatternsMatchFilesOnly) {
  const struct {
    std::string pattern;
    std::vector<std::string> names;
  } kCases[] = {
      {"*.xml",
       {"a.xml", "B.XML", ".hidden.xml", ".read_only.xml", "link.xml", "\xC3\x84pfel.xml"}},
      {"*.*",
       {"a.xml", "B.XML", ".hidden.xml", ".read_only.xml", "link.xml", "\xC3\x84pfel.xml", "c.txt",
        "noext", "a.xml.bak"}},
      {"*",
       {"a.xml", "B.XML", ".hidden.xml", ".read_only.xml", "link.xml", "\xC3\x84pfel.xml", "c.txt",
        "noext", "a.xml.bak"}},
      {"*..xml", {}},
      {"?.xml", {"a.xml", "B.XML"}},
      {"*.TXT", {"c.txt"}},
      {"\xC3\xA4PFEL.*", {"\xC3\x84pfel.xml"}},
      {"folder.xml", {}},
  };
  for (const auto& c : kCases) {
    // UnorderedElementsAreArray is used because the order is checked separately, in
    // KeepsTheSystemOrder.
    EXPECT_THAT(ListFolderFiles(tree_.root(), c.pattern), UnorderedElementsAreArray(c.names))
        << c.pattern;
  }
  // A trailing slash on the folder changes nothing; ElementsAre is enough because only c.txt
  // matches.
  EXPECT_THAT(ListFolderFiles(tree_.root() + "/", "*.txt"), ::testing::ElementsAre("c.txt"));
}

TEST_F(FolderListingTest, KeepsTheSystemOrder) {
  std::vector<std::string> expected;
  // is_regular_file follows links, so link.xml counts and the dangling and folder links do not,
  // which matches the set the first test expects from "*.*".
  for (const auto& entry : std::filesystem::directory_iterator(tree_.root())) {
    if (entry.is_regular_file()) expected.push_back(entry.path().filename().string());
  }
  // Exact equality means ListFolderFiles must not sort the names.
  EXPECT_EQ(ListFolderFiles(tree_.root(), "*.*"), expected);
}

TEST_F(FolderListingTest, MissingFolderGivesNoNames) {
  EXPECT_THAT(ListFolderFiles(tree_.Path("missing"), "*.*"), IsEmpty());
  // A path to a regular file gives an empty list rather than an error.
  EXPECT_THAT(ListFolderFiles(tree_.Path("a.xml"), "*.*"), IsEmpty());
  // folder.xml is an existing but empty folder.
  EXPECT_THAT(ListFolderFiles(tree_.Path("folder.xml"), "*.*"), IsEmpty());
}

TEST_F(FolderListingTest, FailingEnumerationThrows) {
  // A link pointing to itself cannot be resolved, so the listing must throw instead of quietly
  // returning nothing.
  tree_.MakeLink("loop", "loop");
  EXPECT_THROW(ListFolderFiles(tree_.Path("loop"), "*.*"), std::system_error);
  // Root is not stopped by permission bits, so the locked-folder check runs only for other users.
  if (geteuid() != 0) {
    tree_.MakeFolder("locked");
    // Mode 0 takes away read and search permission from the folder.
    chmod(tree_.Path("locked").c_str(), 0);
    EXPECT_THROW(ListFolderFiles(tree_.Path("locked"), "*.*"), std::system_error);
  }
}

}  // namespace
}  // namespace quendry
