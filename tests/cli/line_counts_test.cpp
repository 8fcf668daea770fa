#include <gtest/gtest.h>

#include <string>

#include "tests/cli/cli_run.h"
#include "tests/support/temp_folder.h"

namespace quendry {
namespace {

// The run's messages without the seconds the summary ends with.
std::string WithoutSeconds(const std::string& err) { return err.substr(0, err.rfind("; ")); }

TEST(LineCountsTest, SummaryAndStatsCountRemovedAndChangedLinesAtEveryJobCount) {
  TempFolder temp;
  const std::string out = temp.MakeFolder("out");
  Args files;
  for (int i = 0; i < 30; ++i) {
    std::string content;
    for (int line = 0; line <= i % 4; ++line) content += "Item " + std::to_string(line) + "\n";
    content += "other\n";
    files.push_back(temp.Write("in/f" + std::to_string(i) + ".txt", content));
  }
  files.push_back(temp.Path("in/missing.txt"));
  const std::string all_items = temp.Write("in/items.txt", "item\nITEM\n");
  files.push_back(all_items);

  // Keep text "item": each "Item N" line is cut to "Item", "other" goes, a bare "item" stays.
  // CR LF: a line whose end alone changes is not a changed line, though its bytes grow.
  const Args args =
      Concat({"--stats", "-o", out, "--line-ends", "crlf", "-p", "keep-text", "-t", "item"}, files);
  const CliRun one = RunWith(Concat({"-j", "1"}, args));
  EXPECT_EQ(one.status, kExitSomeFileFailed);
  EXPECT_EQ(one.err.find("quendry-cli: " + files[0] +
                         ": 2 lines read, 1 removed, 1 changed; 13 bytes read, 6 bytes written\n"),
            0u)
      << one.err;
  EXPECT_NE(one.err.find("quendry-cli: " + files[3] + ": 5 lines read, 1 removed, 4 changed; "),
            std::string::npos);
  EXPECT_NE(one.err.find("quendry-cli: " + all_items +
                         ": 2 lines read, 0 removed, 0 changed; 10 bytes read, 12 bytes written\n"),
            std::string::npos);
  // 30 "other" lines removed; 73 "Item N" lines changed.
  EXPECT_NE(one.err.find("\nquendry-cli: 32 files: 31 written, 0 empty, 1 failed; 30 lines "
                         "removed, 73 changed; "),
            std::string::npos)
      << one.err;
  for (const std::string jobs : {"2", "3"}) {
    EXPECT_EQ(WithoutSeconds(RunWith(Concat({"-j", jobs}, args)).err), WithoutSeconds(one.err));
  }
  const CliRun single = RunWith({"-o", out, "-p", "4", "-n", "1", files[0]});
  EXPECT_NE(single.err.find(" 0 failed; 1 line removed, 0 changed; "), std::string::npos)
      << single.err;
}

}  // namespace
}  // namespace quendry
