// Who may read and where writes may land: outputs keep the access of what they came from,
// and a link planted by another user never leads a run elsewhere.
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/run_cli.h"
#include "tests/reliability/cli_process.h"
#include "tests/support/temp_folder.h"

namespace quendry {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

// Runs the command line in a child process acting as user and group nobody, who has no
// state folder of their own for the journal of undo.
ChildRun RunCliAsNobody(std::vector<std::string> args) {
  args.insert(args.begin(), "--no-undo");
  return RunCliInChild(args, [] {
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(99);
  });
}

class OutputAccessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as or for another user";
  }

  TempFolder folder_;
  std::string out_ = folder_.MakeFolder("out");
};

TEST_F(OutputAccessTest, LinkPlantedByAnotherUserIsRefusedAndTheRunGoesOn) {
  const std::string secret = folder_.Write("root-only/secret.txt", "root's\n");
  chmod(secret.c_str(), 0600);
  const std::string planted = out_ + "/planted.txt";
  fs::create_symlink(secret, planted);
  ASSERT_EQ(lchown(planted.c_str(), kNobody, kNobody), 0);
  const std::string input = folder_.Write("in/planted.txt", "attacker's\n");
  const std::string plain = folder_.Write("in/plain.txt", "plain\n");

  std::string err;
  EXPECT_EQ(RunCliInProcess({"-q", "-o", out_, "-p", "5", input, plain}, err), kExitSomeFileFailed);
  EXPECT_EQ(err, "quendry-cli: " + planted +
                     ": Refusing to follow a symbolic link owned by another user\n");
  EXPECT_EQ(ReadBytes(secret), "root's\n");
  EXPECT_TRUE(fs::is_symlink(planted));
  EXPECT_EQ(ReadBytes(out_ + "/plain.txt"), "plain\n");
}

// A link of the user's own that leads on through another link, as one planted by another
// user in a shared folder, or through a linked folder, is refused: only the first link's
// owner is known.
TEST_F(OutputAccessTest, OwnLinkLeadingThroughAnotherLinkIsRefused) {
  const std::string secret = folder_.Write("root-only/secret.txt", "root's\n");
  chmod(secret.c_str(), 0600);
  const std::string shared = folder_.MakeFolder("shared");
  const std::string planted = shared + "/planted.txt";
  fs::create_symlink(secret, planted);
  ASSERT_EQ(lchown(planted.c_str(), kNobody, kNobody), 0);
  const std::string linked_folder = shared + "/folder";
  fs::create_symlink(folder_.Path("root-only"), linked_folder);
  ASSERT_EQ(lchown(linked_folder.c_str(), kNobody, kNobody), 0);
  fs::create_symlink(planted, out_ + "/chain.txt");
  fs::create_symlink(linked_folder + "/secret.txt", out_ + "/through-folder.txt");
  const std::string chain = folder_.Write("in/chain.txt", "attacker's\n");
  const std::string through_folder = folder_.Write("in/through-folder.txt", "attacker's\n");

  std::string err;
  EXPECT_EQ(RunCliInProcess({"-q", "-o", out_, "-p", "5", chain, through_folder}, err),
            kExitSomeFileFailed);
  const std::string refusal =
      ": Refusing to follow a symbolic link that leads through another link\n";
  EXPECT_EQ(err, "quendry-cli: " + out_ + "/chain.txt" + refusal + "quendry-cli: " + out_ +
                     "/through-folder.txt" + refusal);
  EXPECT_EQ(ReadBytes(secret), "root's\n");
  EXPECT_TRUE(fs::is_symlink(out_ + "/chain.txt"));
  EXPECT_TRUE(fs::is_symlink(out_ + "/through-folder.txt"));
}

TEST_F(OutputAccessTest, OwnerThatCannotBeKeptIsSaidOnTheFilesLine) {
  for (const std::string& folder : {folder_.Path("."), folder_.MakeFolder("in"), out_}) {
    chmod(folder.c_str(), 0777);
  }
  const std::string input = folder_.Write("in/shared.txt", "new\n");
  chmod(input.c_str(), 0666);
  const std::string target = folder_.Write("out/shared.txt", "old\r\n");
  chmod(target.c_str(), 0666);

  const ChildRun run = RunCliAsNobody({"-q", "-o", out_, "-p", "5", input});
  EXPECT_EQ(run.status, kExitDone);
  EXPECT_EQ(run.err, "quendry-cli: " + target +
                         ": group not kept: Operation not permitted; owner not kept: Operation "
                         "not permitted\n");
  EXPECT_EQ(ReadBytes(target), "new\n");
  EXPECT_EQ(fs::status(target).permissions(), fs::perms(0666));
}

// Nothing tells what access list such a target holds: replacing it could open it up.
TEST_F(OutputAccessTest, TargetWhoseAttributesCannotBeReadIsNotReplaced) {
  for (const std::string& folder : {folder_.Path("."), folder_.MakeFolder("in"), out_}) {
    chmod(folder.c_str(), 0777);
  }
  const std::string input = folder_.Write("in/private.txt", "new\n");
  chmod(input.c_str(), 0644);
  const std::string target = folder_.Write("out/private.txt", "root's\n");
  chmod(target.c_str(), 0600);

  const ChildRun run = RunCliAsNobody({"-q", "-o", out_, "-p", "5", input});
  EXPECT_EQ(run.status, kExitSomeFileFailed);
  EXPECT_EQ(run.err, "quendry-cli: " + target + ": Permission denied\n");
  EXPECT_EQ(ReadBytes(target), "root's\n");
}

TEST_F(OutputAccessTest, NameOnAnAccessLineIsQuotedLikeOnAFailureLine) {
  for (const std::string& folder : {folder_.Path("."), folder_.MakeFolder("in"), out_}) {
    chmod(folder.c_str(), 0777);
  }
  const std::string input = folder_.Write("in/a\nquendry-cli: \x1b[2Jb.txt", "new\n");
  const std::string target = folder_.Write("out/a\nquendry-cli: \x1b[2Jb.txt", "old\r\n");
  chmod(target.c_str(), 0666);

  const ChildRun run = RunCliAsNobody({"-q", "-o", out_, "-p", "5", input});
  EXPECT_EQ(run.status, kExitDone);
  EXPECT_EQ(run.err, "quendry-cli: '" + out_ +
                         "/a'$'\\n''quendry-cli: '$'\\033''[2Jb.txt': group not kept: Operation "
                         "not permitted; owner not kept: Operation not permitted\n");
  EXPECT_EQ(ReadBytes(target), "new\n");
}

}  // namespace
}  // namespace quendry
