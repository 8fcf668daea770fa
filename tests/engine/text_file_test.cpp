/*
 * Checks the test helpers that read a file as lines and write a result file. SplitLines and
 * ReadFileLines split on LF only, dropping a CR right before it, and always return at least one
 * line. ReadFileLines and WriteResultFile work on real files in a TempFolder, and read failures
 * come out as FileError carrying the system's message.
 */
#include "tests/support/text_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/file_error.h"
#include "tests/support/temp_folder.h"

namespace quendry {
namespace {

using Lines = std::vector<std::string>;

// A final line end adds no empty line, so "" and "\n" both give one empty line, while "a\r\n\r\n"
// keeps its blank line. A UTF-8 mark, NUL and high bytes pass through untouched.
TEST(SplitLinesTest, LineEnds) {
  const struct {
    std::string bytes;
    Lines lines;
  } kCases[] = {
      {"", {""}},
      {"\n", {""}},
      {"\r\n", {""}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\n\r\n", {"a", ""}},
      {"a\n\n\nb", {"a", "", "", "b"}},
      {"a\rb\r", {"a\rb\r"}},  // a lone CR is an ordinary character
      {"a\r\r\nb", {"a\r", "b"}},
      {"\xEF\xBB\xBFx\n", {"\xEF\xBB\xBFx"}},
      {std::string("\0\x80\xFF\n", 4), {std::string("\0\x80\xFF", 3)}},
  };
  for (const auto& c : kCases) EXPECT_EQ(SplitLines(c.bytes), c.lines) << c.bytes;
}

TEST(ReadFileLinesTest, ReadsTheFileItsLinesWithoutEnds) {
  TempFolder folder;
  EXPECT_EQ(ReadFileLines(folder.Write("a.txt", "one\r\ntwo\nthree")),
            (Lines{"one", "two", "three"}));
  EXPECT_EQ(ReadFileLines(folder.Write("empty.txt", "")), (Lines{""}));
}

// folder.Path("") names the folder itself, so reading it as a file fails with the directory error.
TEST(ReadFileLinesTest, FailuresCarryTheSystemText) {
  TempFolder folder;
  const struct {
    std::string path;
    std::string message;
  } kCases[] = {
      {folder.Path("missing.txt"), "No such file or directory"},
      {folder.Path("no-folder/a.txt"), "No such file or directory"},
      {folder.Path(""), "Is a directory"},
  };
  for (const auto& c : kCases) {
    try {
      ReadFileLines(c.path);
      ADD_FAILURE() << c.path;
    } catch (const FileError& error) {
      EXPECT_EQ(error.stage(), FileError::Stage::kRead);
      EXPECT_STREQ(error.what(), c.message.c_str());
    }
  }
}

// Each call replaces the file and appends exactly one CR LF, even when the text already holds one
// inside. The single entry left shows no temporary file remained.
TEST(WriteResultFileTest, WritesTextAndOneCrLf) {
  TempFolder folder;
  WriteResultFile(folder.Path("out.txt"), "abc");
  EXPECT_EQ(ReadBytes(folder.Path("out.txt")), "abc\r\n");
  WriteResultFile(folder.Path("out.txt"), "x\r\ny");
  EXPECT_EQ(ReadBytes(folder.Path("out.txt")), "x\r\ny\r\n");
  EXPECT_EQ(folder.EntryCount(), 1);
}

}  // namespace
}  // namespace quendry
