#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/cli/cli_run.h"
#include "tests/support/temp_folder.h"

namespace quendry {
namespace {

mode_t ModeOf(const std::string& path) {
  struct stat status {};
  stat(path.c_str(), &status);
  return status.st_mode & 07777;
}

TEST(InPlaceTest, EachFileIsReplacedByItsOwnResultAtEveryJobCount) {
  for (const std::string jobs : {"1", "2"}) {
    SCOPED_TRACE(jobs);
    TempFolder temp;
    temp.Write("tree/readme.txt", "top\ndrop me\n");
    temp.Write("tree/sub/readme.txt", "sub\n");
    temp.Write("tree/sub/secrets.txt", "DROP\n");
    const std::string direct = temp.Write("direct.txt", "keep\r\ndrop\r\n");
    chmod(direct.c_str(), 0640);
    const CliRun run =
        RunWith({"-j", jobs, "-i", "-p", "0", "-t", "drop", temp.Path("tree"), direct});
    EXPECT_EQ(run.status, kExitDone);
    EXPECT_EQ(run.err.rfind("quendry-cli: 4 files: 4 written, 0 empty, 0 failed; ", 0), 0u)
        << run.err;
    EXPECT_EQ(Snapshot(temp.Path("")), (std::map<std::string, std::string>{
                                           {"tree/readme.txt", "top\n"},
                                           {"tree/sub/readme.txt", "sub\n"},
                                           {"tree/sub/secrets.txt", ""},
                                           {"direct.txt", "keep\r\n"},
                                       }));
    EXPECT_EQ(ModeOf(direct), 0640u);
  }
}

TEST(InPlaceTest, LinkOfTheUsersOwnIsKeptAndItsFileReplaced) {
  TempFolder temp;
  const std::string target = temp.Write("data/target.txt", "a\n\nb\n");
  const std::string link = temp.Path("link.txt");
  std::filesystem::create_symlink(target, link);
  const CliRun run = RunWith({"-q", "--in-place", "-p", "5", link});
  EXPECT_EQ(run.status, kExitDone) << run.err;
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadBytes(target), "a\nb\n");
}

TEST(InPlaceTest, WithAnOutputFolderIsRefusedAndDryRunListsTheInputs) {
  TempFolder temp;
  const std::string file = temp.Write("a.txt", "a\n");
  const CliRun refused = RunWith({"-i", "-o", temp.Path(""), "-p", "5", file});
  EXPECT_EQ(refused.status, kExitUsage);
  EXPECT_EQ(refused.err.rfind("quendry-cli: -i: cannot be combined with -o\n", 0), 0u)
      << refused.err;
  const CliRun dry = RunWith({"-i", "--dry-run", "-p", "5", file});
  EXPECT_EQ(dry.status, kExitDone);
  EXPECT_EQ(dry.out, file + "\n");
  EXPECT_EQ(ReadBytes(file), "a\n");
}

}  // namespace
}  // namespace quendry
