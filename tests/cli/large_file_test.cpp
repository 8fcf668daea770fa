#include <gtest/gtest.h>

#include <string>

#include "tests/cli/cli_run.h"
#include "tests/support/temp_folder.h"

namespace quendry {
namespace {

// More jobs than files lets one large file write from a second thread: same bytes.
TEST(LargeFileTest, OneLargeFileGivesTheSameBytesAtEveryJobCount) {
  TempFolder temp;
  const std::string out = temp.MakeFolder("out");
  // Many blocks of both line ends, and a line longer than a block dropped for a late hit.
  std::string lines;
  for (int i = 0; i < 200000; ++i) {
    lines.append(i % 5 == 0 ? "<overlay/>\r\n" : "<item>text</item>\n");
  }
  std::string content = lines;
  content.append(1000000, 'x');
  content.append(" OVERLAY\n");
  content.append(lines);
  const std::string big = temp.Write("in/big.xml", content);

  std::string expected;
  for (int i = 0; i < 2 * 160000; ++i) expected.append("<item>text</item>\n");
  for (const std::string jobs : {"1", "2", "4"}) {
    const CliRun run = RunWith({"-q", "-j", jobs, "-o", out, "-p", "0", "-t", "overlay", big});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(ReadBytes(out + "/big.xml") == expected) << jobs;
  }
}

}  // namespace
}  // namespace quendry
