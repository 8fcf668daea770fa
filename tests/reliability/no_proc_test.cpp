// Runs where /proc is missing, as in a chroot or a small container: access is kept through
// descriptors alone.
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "cli/run_cli.h"
#include "tests/reliability/cli_process.h"
#include "tests/support/access_list.h"
#include "tests/support/temp_folder.h"

namespace quendry {
namespace {

// Exit status the child's setup step uses when it cannot hide /proc; Run reads it back from
// ChildRun.status and marks the test skipped rather than failed.
constexpr int kNoNamespace = 99;

// Runs the command line in a child process that sees an empty /proc.
ChildRun RunCliWithoutProc(const std::vector<std::string>& args) {
  return RunCliInChild(args, [] {
    // The order matters: a new mount namespace first, then / made recursively private so that the
    // tmpfs mounted next does not propagate back and hide the host's /proc, and last an empty
    // tmpfs over /proc for the CLI.
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("none", "/proc", "tmpfs", 0, nullptr) != 0) {
      _exit(kNoNamespace);
    }
  });
}

std::string AttributeOf(const std::string& path, const char* name) {
  char value[256];
  // Any failure, a value over 256 bytes included, gives an empty string, so a missing attribute
  // shows up as a mismatch in the checks.
  const ssize_t size = getxattr(path.c_str(), name, value, sizeof value);
  return size < 0 ? "" : std::string(value, static_cast<std::size_t>(size));
}

mode_t PermissionsOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
  // Only the permission, setuid, setgid and sticky bits; a failed stat counts as a test failure
  // and yields 0 from the zeroed struct.
  return status.st_mode & 07777;
}

class NoProcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to hide /proc";
  }

  // Runs, skipping the test where no mount namespace can be had.
  ChildRun Run(const std::vector<std::string>& args) {
    ChildRun run = RunCliWithoutProc(args);
    // A helper that returns a value cannot use GTEST_SKIP, so the flag is set here and each test
    // checks it right after the call.
    if (run.status == kNoNamespace) skipped_ = true;
    return run;
  }

  TempFolder folder_;
  bool skipped_ = false;
};

TEST_F(NoProcTest, ReplacedFilesKeepTheirAccessListAndAttributes) {
  // The group may do nothing, under a mask that would let it read and write.
  const std::string acl = AccessListBytes({{0x01, 6}, {0x04, 0}, {0x10, 6}, {0x20, 0}});
  const std::string in_place = folder_.Write("in/a.txt", "a\ndrop\n");
  const std::string input = folder_.Write("in/b.txt", "b\n");
  const std::string target = folder_.Write("out/b.txt", "old\n");
  for (const std::string& path : {in_place, target}) {
    if (setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0 ||
        setxattr(path.c_str(), "user.origin", "mail", 4, 0) != 0) {
      GTEST_SKIP() << "no ACLs here: " << std::strerror(errno);
    }
  }
  // The input is more open than the target, so the target's 0660 afterwards cannot have come from
  // the input's mode.
  chmod(input.c_str(), 0666);

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-q", "-i", "-p", "0", "-t", "drop", in_place},
        std::vector<std::string>{"-q", "-o", folder_.Path("out"), "-p", "5", input}}) {
    const ChildRun run = Run(args);
    if (skipped_) GTEST_SKIP() << "no mount namespace here";
    EXPECT_EQ(run.status, kExitDone) << run.err;
    EXPECT_EQ(run.err, "");
  }
  EXPECT_EQ(ReadBytes(in_place), "a\n");
  EXPECT_EQ(ReadBytes(target), "b\n");
  for (const std::string& path : {in_place, target}) {
    EXPECT_EQ(AttributeOf(path, "system.posix_acl_access"), acl) << path;
    EXPECT_EQ(AttributeOf(path, "user.origin"), "mail") << path;
    EXPECT_EQ(PermissionsOf(path), 0660u) << path;
  }
}

TEST_F(NoProcTest, TreeIsWrittenBelowTheOutputFolder) {
  folder_.Write("tree/sub/deeper/a.txt", "a\n");
  folder_.Write("tree/b.txt", "b\n");
  const std::string out = folder_.MakeFolder("out");

  const ChildRun run = Run({"-q", "-o", out, "--keep-tree", "-p", "5", folder_.Path("tree")});
  if (skipped_) GTEST_SKIP() << "no mount namespace here";
  EXPECT_EQ(run.status, kExitDone) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ReadBytes(out + "/sub/deeper/a.txt"), "a\n");
  EXPECT_EQ(ReadBytes(out + "/b.txt"), "b\n");
}

}  // namespace
}  // namespace quendry
