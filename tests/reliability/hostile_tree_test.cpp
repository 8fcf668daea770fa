// A tree built to lead a walk astray: links out of it (to files, to folders, to "/"), a
// repository's folder, hidden files, special files and names with control characters.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cli/run_cli.h"
#include "tests/cli/cli_run.h"
#include "tests/reliability/cli_process.h"
#include "tests/support/temp_folder.h"

namespace quendry {
namespace {

namespace fs = std::filesystem;

// Every regular file below `root` (links not followed) with its content.
std::map<std::string, std::string> Contents(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file() && !entry.is_symlink()) {
      files[entry.path().string()] = ReadBytes(entry.path().string());
    }
  }
  return files;
}

void MakeSocket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  close(fd);
}

TEST(SocketInputTest, NamedDirectlyItFailsSayingItIsASocket) {
  TempFolder folder;
  const std::string socket_path = folder.Path("sock");
  MakeSocket(socket_path);
  std::string err;
  EXPECT_EQ(RunCliInProcess({"-q", "-i", "-p", "5", socket_path}, err), kExitSomeFileFailed);
  EXPECT_EQ(err, "quendry-cli: " + socket_path + ": Is a socket, not a regular file\n");
}

class HostileTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string outside = folder_.Path("outside");
    folder_.Write("outside/o.txt", "x\nkeep\n");
    folder_.Write("outside/deep/p.txt", "x\n");
    for (const std::string& name : {std::string("a.txt"), std::string("sub/b.txt"),
                                    std::string("c\x01trl.txt"), std::string("new\nline.txt")}) {
      changed_.push_back(folder_.Write("tree/" + name, "x\nkeep\n"));
    }
    folder_.Write("tree/.git/HEAD", "x\n");
    folder_.Write("tree/.git/objects/x.txt", "x\n");
    folder_.Write("tree/.hidden.txt", "x\n");
    folder_.Write("tree/.hdir/h.txt", "x\n");
    folder_.MakeLink("tree/abs_file", outside + "/o.txt");
    folder_.MakeLink("tree/rel_file", "../outside/o.txt");
    folder_.MakeLink("tree/sub/abs_dir", outside);
    folder_.MakeLink("tree/sub/rel_dir", "../../outside");
    folder_.MakeLink("tree/root", "/");
    folder_.MakeLink("tree/dangling", "nowhere");
    ASSERT_EQ(mkfifo(folder_.Path("tree/fifo").c_str(), 0644), 0);
    MakeSocket(folder_.Path("tree/sock"));
    // Listed, then skipped when it turns out not to be text.
    binary_ = folder_.Write("tree/bin.dat", std::string("x\n\0\x01\x02", 5));
  }

  TempFolder folder_;
  TempFolder logs_;                   // standard error, away from what is compared
  std::vector<std::string> changed_;  // the only files a run may change
  std::string binary_;
};

TEST_F(HostileTreeTest, InPlaceRunChangesNothingOutsideTheTreeNorInItsRepository) {
  const std::string tree = folder_.Path("tree");
  const std::string err_path = logs_.Path("err");
  // A look first: the run may go on only if it lists the expected files alone.
  const CliRun look = RunWith({"--dry-run", "-0", "-p", "0", "-t", "x", tree});
  ASSERT_EQ(look.status, kExitDone) << look.err;
  std::vector<std::string> listed;
  for (std::size_t start = 0, end; (end = look.out.find('\0', start)) != std::string::npos;
       start = end + 1) {
    listed.push_back(look.out.substr(start, end - start));
  }
  std::sort(listed.begin(), listed.end());
  std::vector<std::string> expected_listed = changed_;
  expected_listed.push_back(binary_);
  std::sort(expected_listed.begin(), expected_listed.end());
  ASSERT_EQ(listed, expected_listed);

  std::map<std::string, std::string> expected = Contents(folder_.root());
  for (const std::string& path : changed_) expected[path] = "keep\n";
  const std::string skipped = ", 9 skipped: 1 binary, 6 link, 1 fifo, 1 socket; ";
  for (const char* jobs : {"1", "4"}) {
    const CliExit exit = RunCliProcess(
        {"-i", "-p", "0", "-t", "x", "--line-ends", "keep", "-j", jobs, tree}, err_path);
    const std::string err = ReadBytes(err_path);
    EXPECT_EQ(exit.status, kExitDone) << err;
    EXPECT_NE(err.find(": 4 files: 4 written, 0 empty, 0 failed" + skipped), std::string::npos)
        << err;
    EXPECT_EQ(Contents(folder_.root()), expected) << jobs;
    // Back as it was for the next number of jobs.
    for (const std::string& path : changed_)
      folder_.Write(path.substr(folder_.root().size() + 1), "x\nkeep\n");
  }
}

TEST_F(HostileTreeTest, FollowingLinksStillEndsAndSkipsWhatLeadsNowhere) {
  // Without the link to "/" and to the outside, a followed walk stays small.
  fs::remove(folder_.Path("tree/root"));
  folder_.MakeLink("tree/sub/loop", "..");
  const std::string err_path = logs_.Path("err");
  const CliExit exit = RunCliProcess(
      {"--dry-run", "-L", "-v", "-p", "0", "-t", "x", folder_.Path("tree")}, err_path);
  const std::string err = ReadBytes(err_path);
  EXPECT_EQ(exit.status, kExitDone) << err;
  EXPECT_NE(err.find("/tree/dangling: skipped (link)\n"), std::string::npos) << err;
  EXPECT_NE(err.find("/tree/fifo: skipped (fifo)\n"), std::string::npos) << err;
}

}  // namespace
}  // namespace quendry
