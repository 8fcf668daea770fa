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

}  // namespace
}  // namespace quendry
