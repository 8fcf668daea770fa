// A root run on ground another user prepared: links of theirs, folders of theirs swapped
// for links while the run reads, their files in shared sticky folders, and a result that
// must never be more open than what it came from.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/run_cli.h"
#include "tests/cli/cli_run.h"
#include "tests/reliability/cli_process.h"
#include "tests/support/temp_folder.h"

namespace quendry {
namespace {

namespace fs = std::filesystem;

// Owner that GiveAway and Plant give to paths to make them another user's, apart from the root
// that runs the tests.
constexpr uid_t kNobody = 65534;
constexpr char kLinkRefusal[] =
    "Refusing to follow a symbolic link of another user to what that user does not own";

mode_t PermissionsOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

// Lines that all contain "x" but the last: a run removing them writes nothing until the
// very end of a large input.
std::string LargeInputKeepingItsLastLine() {
  std::string text;
  // 64 << 20 is 67,108,864 bytes; the loop stops at the first line that crosses it. Every line but
  // the last holds x, so -t x leaves only "kept\n", and the run stays busy reading long enough for
  // a test to swap folders under it.
  constexpr std::size_t kSize = std::size_t{64} << 20;
  text.reserve(kSize + 64);
  for (int i = 0; text.size() < kSize; ++i) text += "x line " + std::to_string(i) + "\n";
  return text + "kept\n";
}

// Waits (a minute at most) until the process has the file open.
bool AwaitOpen(pid_t pid, const std::string& path) {
  // Polls the process's open descriptors through /proc about once a millisecond, 60000 tries in
  // all; comparing with the canonical path lets an input named through links still match.
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  const std::string wanted = fs::canonical(path).string();
  for (int wait = 0; wait < 60000; ++wait) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(fds, error)) {
      // A descriptor closed between listing and reading sets error and yields an empty path, which
      // the check on error rules out.
      if (fs::read_symlink(entry.path(), error).string() == wanted && !error) return true;
    }
    usleep(1000);
  }
  return false;
}

class OtherUsersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to make files of another user";
    // Root's file in a 0700 folder holds a DEBUG line, so a -t DEBUG run that reached it would
    // change it; the tests check it stays unchanged.
    secret_ = folder_.Write("root-only/secret.txt", "DEBUG\nroot's\n");
    chmod(folder_.Path("root-only").c_str(), 0700);
    chmod(secret_.c_str(), 0600);
  }

  // Makes the path belong to the other user.
  static void GiveAway(const std::string& path) {
    // lchown gives away a link itself, not what it leads to; a failed ASSERT here returns only
    // from this helper, so the test goes on.
    ASSERT_EQ(lchown(path.c_str(), kNobody, kNobody), 0) << path;
  }

  // A link of the other user's.
  std::string Plant(const std::string& relative, const std::string& target) {
    const std::string link = folder_.MakeLink(relative, target);
    GiveAway(link);
    return link;
  }

  TempFolder folder_;
  TempFolder logs_;
  std::string secret_;
};

TEST_F(OtherUsersTest, WalkFollowsAnotherUsersLinkOnlyToWhatThatUserOwns) {
  const std::string ground = folder_.MakeFolder("m");
  const std::string own = folder_.Write("m/own.txt", "DEBUG\nmine\n");
  const std::string theirs = folder_.Write("theirs/t.txt", "DEBUG\ntheirs\n");
  // The other user owns the walked folder, a file in it and a folder of their own elsewhere, while
  // root keeps secret_ and root-only.
  for (const std::string& path : {ground, own, folder_.Path("theirs"), theirs}) GiveAway(path);
  Plant("m/etc", folder_.Path("root-only"));
  Plant("m/secret.txt", secret_);
  Plant("m/theirs", folder_.Path("theirs"));

  // With -L the walk follows links, but only m/theirs leads to what its link's owner owns, so only
  // own and theirs lose their DEBUG line; -v names the two skipped links.
  const CliRun run = RunWith({"-i", "-L", "-v", "-p", "0", "-t", "DEBUG", ground});
  EXPECT_EQ(run.status, kExitDone) << run.err;
  EXPECT_EQ(ReadBytes(secret_), "DEBUG\nroot's\n");
  EXPECT_EQ(ReadBytes(own), "mine\n");
  EXPECT_EQ(ReadBytes(theirs), "theirs\n");
  EXPECT_NE(run.err.find(ground + "/etc: skipped (link)\n"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(ground + "/secret.txt: skipped (link)\n"), std::string::npos) << run.err;
}

TEST_F(OtherUsersTest, NamedInputThroughAnotherUsersLinkToWhatTheyDoNotOwnIsRefused) {
  const std::string to_secret = Plant("m/to-secret.txt", secret_);
  Plant("m/etc", folder_.Path("root-only"));
  const std::string out = folder_.MakeFolder("out");
  // The second path reaches secret_ through the other user's folder link instead of a file link;
  // both are refused in place, with -o and with neither, and each run prints exactly one refusal
  // line and nothing on standard output.
  for (const std::string& path : {to_secret, folder_.Path("m/etc/secret.txt")}) {
    for (const Args& placement : {Args{"-i"}, Args{"-o", out}, Args{}}) {
      Args args = placement;
      args.insert(args.end(), {"-q", "-p", "0", "-t", "DEBUG", path});
      const CliRun run = RunWith(args);
      EXPECT_EQ(run.status, kExitSomeFileFailed) << path;
      EXPECT_EQ(run.err, "quendry-cli: " + path + ": " + kLinkRefusal + "\n") << path;
      EXPECT_EQ(run.out, "");
    }
  }
  EXPECT_EQ(ReadBytes(secret_), "DEBUG\nroot's\n");
  EXPECT_TRUE(fs::is_empty(out));
}

// The other user swaps the folder of a file being read for a link to a root-only folder.
TEST_F(OtherUsersTest, FolderSwappedForALinkWhileItsInputIsReadKeepsTheResult) {
  const std::string work = folder_.MakeFolder("work");
  const std::string input = folder_.Write("work/big.txt", LargeInputKeepingItsLastLine());
  GiveAway(work);
  GiveAway(input);
  const std::string root_file = folder_.Write("root-only/big.txt", "root's\n");
  chmod(root_file.c_str(), 0600);

  {
    CliProcess cli({"-i", "-q", "-p", "0", "-t", "x", input}, logs_.Path("err"));
    // The swap only happens once the CLI holds the input open; the run must then write through the
    // folder it opened, into work.old, leaving root-only with just secret.txt and its own big.txt,
    // the count of 2.
    ASSERT_TRUE(AwaitOpen(cli.pid(), input));
    fs::rename(work, work + ".old");
    Plant("work", folder_.Path("root-only"));
    EXPECT_EQ(cli.Wait().status, kExitDone) << ReadBytes(logs_.Path("err"));
  }
  EXPECT_EQ(ReadBytes(root_file), "root's\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_.Path("root-only")), {}), 2);
  // Comparing inside EXPECT_TRUE keeps a failure from printing the 64 MiB text.
  EXPECT_TRUE(ReadBytes(work + ".old/big.txt") == "kept\n");
}

// -o DIR in a shared folder, swapped for a link while the first input is read.
TEST_F(OtherUsersTest, OutputFolderIsLookedUpOncePerRun) {
  const std::string shared = folder_.MakeFolder("shared");
  chmod(shared.c_str(), 01777);
  const std::string out = folder_.MakeFolder("shared/out");
  GiveAway(out);
  const std::string big = folder_.Write("in/big.txt", LargeInputKeepingItsLastLine());
  const std::string small = folder_.Write("in/small.txt", "small\n");

  {
    // The swap happens while big.txt is read; small.txt must still land in out.old and nothing in
    // root-only, so out is resolved once per run, not once per file.
    CliProcess cli({"-o", out, "-q", "-j", "1", "-p", "0", "-t", "x", big, small},
                   logs_.Path("err"));
    ASSERT_TRUE(AwaitOpen(cli.pid(), big));
    fs::rename(out, out + ".old");
    Plant("shared/out", folder_.Path("root-only"));
    EXPECT_EQ(cli.Wait().status, kExitDone) << ReadBytes(logs_.Path("err"));
  }
  EXPECT_FALSE(fs::exists(folder_.Path("root-only/big.txt")));
  EXPECT_FALSE(fs::exists(folder_.Path("root-only/small.txt")));
  EXPECT_TRUE(ReadBytes(out + ".old/big.txt") == "kept\n");
  EXPECT_EQ(ReadBytes(out + ".old/small.txt"), "small\n");
}

TEST_F(OtherUsersTest, ReplacedOutputIsNeverMoreOpenThanItsInput) {
  struct Case {
    mode_t target;
    mode_t input;
    mode_t expected;
  };
  // The expected mode is the bitwise and of target and input: 0606 & 0660 is 0600, and 0600 & 0644
  // stays 0600 even though the input is more open.
  const Case cases[] = {
      {0644, 0600, 0600},
      {0664, 0640, 0640},
      {0606, 0660, 0600},
      {0600, 0644, 0600},  // never opened up either
  };
  const std::string out = folder_.MakeFolder("out");
  for (const Case& c : cases) {
    // Each case writes both files anew before setting their modes, so no case carries over the one
    // before.
    const std::string input = folder_.Write("in/conf", "secret\n");
    chmod(input.c_str(), c.input);
    const std::string target = folder_.Write("out/conf", "old\n");
    chmod(target.c_str(), c.target);
    const CliRun run = RunWith({"-q", "-o", out, "-p", "5", input});
    EXPECT_EQ(run.status, kExitDone) << run.err;
    EXPECT_EQ(ReadBytes(target), "secret\n");
    EXPECT_EQ(PermissionsOf(target), c.expected) << std::oct << c.target << " " << c.input;
  }
}

TEST_F(OtherUsersTest, StrangersFileInAStickyFolderIsRefused) {
  struct Case {
    const char* name;
    uid_t folder_owner;
    uid_t file_owner;
    bool refused;
  };
  // Only a file owned by neither the runner nor the sticky folder's owner is refused; on success
  // the 0666 target takes the input's 0600 by the same and rule.
  const Case cases[] = {
      {"another user's file in root's sticky folder", 0, kNobody, true},
      {"the runner's own file", 0, 0, false},
      {"the sticky folder owner's file", kNobody, kNobody, false},
  };
  const std::string input = folder_.Write("in/r.txt", "result\n");
  chmod(input.c_str(), 0600);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder per case, since each case changes the owners of its shared folder and target.
    TempFolder ground;
    const std::string shared = ground.MakeFolder("shared");
    chmod(shared.c_str(), 01777);
    ASSERT_EQ(chown(shared.c_str(), c.folder_owner, c.folder_owner), 0);
    const std::string target = ground.Write("shared/r.txt", "planted\n");
    chmod(target.c_str(), 0666);
    ASSERT_EQ(chown(target.c_str(), c.file_owner, c.file_owner), 0);

    const CliRun run = RunWith({"-q", "-o", shared, "-p", "5", input});
    if (c.refused) {
      EXPECT_EQ(run.status, kExitSomeFileFailed);
      EXPECT_EQ(run.err, "quendry-cli: " + target +
                             ": Refusing to replace a file of another user in a shared folder\n");
      EXPECT_EQ(ReadBytes(target), "planted\n");
      EXPECT_EQ(PermissionsOf(target), 0666u);
    } else {
      EXPECT_EQ(run.status, kExitDone) << run.err;
      EXPECT_EQ(ReadBytes(target), "result\n");
      EXPECT_EQ(PermissionsOf(target), 0600u);
    }
  }
}

}  // namespace
}  // namespace quendry
