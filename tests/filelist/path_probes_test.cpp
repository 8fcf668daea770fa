/*
 * Tests the probes FolderExists, PathExists, IsExistingFile and AttributeWord against a folder
 * holding plain, hidden and read-only files, folders, symbolic links to a file, a folder and
 * nothing, and a named pipe. The probes follow links, so a link to a folder counts as a folder and
 * a dangling link does not exist. AttributeWord returns a bit word, and for a missing path either
 * throws std::system_error or, in its error_code form, returns 0 and sets the code.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <system_error>

#include "filelist/attribute_word.h"
#include "filelist/path_probes.h"
#include "tests/support/temp_folder.h"

namespace quendry {
namespace {

class PathProbesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.Write("file.xml", "x");
    tree_.Write(".hidden.xml", "x");
    tree_.Write(".read_only.xml", "x");
    chmod(tree_.Path(".read_only.xml").c_str(), 0444);
    tree_.Write("read_only.xml", "x");
    chmod(tree_.Path("read_only.xml").c_str(), 0444);
    tree_.MakeFolder("folder");
    tree_.MakeFolder(".hidden_folder");
    tree_.MakeLink("file_link", "file.xml");
    tree_.MakeLink("folder_link", "folder");
    tree_.MakeLink(".dangling", "missing");
    // A FIFO is an existing non-folder that cannot be opened like a regular file without a writer.
    mkfifo(tree_.Path("pipe").c_str(), 0644);
  }
  TempFolder tree_;
};

TEST_F(PathProbesTest, ExistenceTests) {
  // IsExistingFile is true for any existing entry that is not a folder, the pipe included, and a
  // trailing slash after a file name makes every probe false.
  const struct {
    std::string relative;
    bool folder_exists;
    bool path_exists;
    bool existing_file;
  } kCases[] = {
      {"file.xml", false, true, true},
      {".read_only.xml", false, true, true},
      {"folder", true, true, false},
      {"folder/", true, true, false},
      {"folder_link", true, true, false},
      {"file_link", false, true, true},
      {".dangling", false, false, false},
      {"missing", false, false, false},
      {"file.xml/", false, false, false},
      {"pipe", false, true, true},  // opened without waiting for a writer
  };
  for (const auto& c : kCases) {
    const std::string path = tree_.Path(c.relative);
    EXPECT_EQ(FolderExists(path), c.folder_exists) << c.relative;
    EXPECT_EQ(PathExists(path), c.path_exists) << c.relative;
    EXPECT_EQ(IsExistingFile(path), c.existing_file) << c.relative;
  }
  // An empty path is reported as missing by all three probes.
  EXPECT_FALSE(FolderExists(""));
  EXPECT_FALSE(PathExists(""));
  EXPECT_FALSE(IsExistingFile(""));
}

TEST_F(PathProbesTest, AttributeWord) {
  // The words add up from bits: 32 file, 16 folder, 2 leading dot, 1 read-only, 1024 link; e.g.
  // ".read_only.xml" is 32 + 2 + 1 = 35, and ".dangling" is 1024 + 2 = 1026, with neither 16 nor
  // 32 because the link leads nowhere.
  const struct {
    std::string relative;
    std::uint32_t word;
  } kCases[] = {
      {"file.xml", 32},       {".hidden.xml", 34}, {".read_only.xml", 35},  {"read_only.xml", 33},
      {"folder", 16},         {"folder/", 16},     {".hidden_folder/", 18}, {"folder_link", 1040},
      {"folder_link/", 1040}, {"file_link", 1056}, {".dangling", 1026},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(AttributeWord(tree_.Path(c.relative)), c.word) << c.relative;
  }
  // The root "/" has only the folder bit.
  EXPECT_EQ(AttributeWord("/"), 16u);
}

TEST_F(PathProbesTest, AttributeWordOfMissingPathFails) {
  try {
    AttributeWord(tree_.Path("missing"));
    FAIL() << "no failure";
  } catch (const std::system_error& failure) {
    EXPECT_EQ(failure.code(), std::errc::no_such_file_or_directory);
    // what() carries only the system message, without the path.
    EXPECT_STREQ(failure.what(), "No such file or directory");
  }
  std::error_code error;
  // The error_code form reports the same error without throwing.
  EXPECT_EQ(AttributeWord(tree_.Path("missing"), error), 0u);
  EXPECT_EQ(error, std::errc::no_such_file_or_directory);
}

}  // namespace
}  // namespace quendry
