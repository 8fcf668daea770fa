#include <gtest/gtest.h>

#include <string>

#include "tests/cli/cli_run.h"
#include "tests/support/temp_folder.h"

namespace quendry {
namespace {

TEST(MatchingTest, CaseSensitiveConditionLeavesOtherCasesAlone) {
  TempFolder temp;
  const std::string source =
      temp.Write("debug.c", "#include \"qdebug.h\"\nDEBUG(x);\nint debug;\n");
  const std::string western = temp.Write("western.txt", "\xC4pfel\n\xE4pfel\n");
  const CliRun run = RunWith({"-p", "0", "-s", "-t", "DEBUG", source});
  EXPECT_EQ(run.status, kExitDone) << run.err;
  EXPECT_EQ(run.out, "#include \"qdebug.h\"\nint debug;\n");
  EXPECT_EQ(RunWith({"-p", "0", "-t", "DEBUG", source}).out, "");
  const CliRun page = RunWith(
      {"--encoding", "windows-1252", "-p", "1", "--case-sensitive", "-t", "\xC3\x84", western});
  EXPECT_EQ(page.out, "\xC4pfel\n") << page.err;
}

TEST(MatchingTest, AnyOfSeveralConditionsInOnePassInEveryEncoding) {
  TempFolder temp;
  std::string words;
  for (int i = 0; i < 1000; ++i) words += "word" + std::to_string(i) + "\n";
  words += "\nÄpfel\r\n";
  const std::string list = temp.Write("blocklist.txt", words);
  const std::string utf8 = temp.Write("utf8.txt", "keep\nWORD17 here\näpfel\nwor\n");
  const std::string western = temp.Write("western.txt", "\xE4pfel\r\nkeep\r\n");
  const std::string wide = temp.Write("wide.txt", std::string("\xFF\xFE"
                                                              "k\0\n\0w\0o\0r\0d\0"
                                                              "9\0\n\0",
                                                              16));
  const CliRun run = RunWith(
      {"--encoding", "auto", "-p", "0", "--text-from", list, "-t", "here", "--stats", utf8, wide});
  EXPECT_EQ(run.status, kExitDone) << run.err;
  EXPECT_EQ(run.out, "keep\nwor\n" + std::string("\xFF\xFE"
                                                 "k\0\n\0",
                                                 6));
  const CliRun page =
      RunWith({"--encoding", "windows-1252", "-p", "0", "--text-from", list, western});
  EXPECT_EQ(page.out, "keep\r\n") << page.err;
  // Leftmost first, the longest of those starting together.
  const std::string line = temp.Write("line.txt", "a word10 and word1 x\n");
  EXPECT_EQ(RunWith({"-p", "2", "--text-from", list, line}).out, "a  and  x\n");
  EXPECT_EQ(RunWith({"-p", "3", "-t", "word1", "-t", "word10", "-t", "d1", line}).out,
            "word10word1\n");
}

}  // namespace
}  // namespace quendry
