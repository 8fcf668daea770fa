#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "fsio/commit_watch.h"
#include "tests/cli/cli_run.h"
#include "tests/support/temp_folder.h"

namespace quendry {
namespace {

using Inode = std::pair<dev_t, ino_t>;

Inode InodeOf(int fd) {
  struct stat status {};
  fstat(fd, &status);
  return {status.st_dev, status.st_ino};
}

// Every step, in order: true for a sync, false for a rename, with the file's inode.
class StepLog final : public CommitWatch {
 public:
  StepLog() { WatchCommits(this); }
  ~StepLog() override { WatchCommits(nullptr); }
  StepLog(const StepLog&) = delete;
  StepLog& operator=(const StepLog&) = delete;

  void Synced(int fd) override { steps.emplace_back(true, InodeOf(fd)); }
  void Replacing(int fd) override { steps.emplace_back(false, InodeOf(fd)); }

  std::vector<std::pair<bool, Inode>> steps;
};

TEST(GroupCommitTest, ReplacedFilesAreSyncedTogetherEachBeforeItsRename) {
  for (const std::string jobs : {"1", "2"}) {
    SCOPED_TRACE(jobs);
    TempFolder temp;
    constexpr int kFiles = 20;
    std::vector<std::string> args = {
        "-q", "-j", jobs, "-p", "0", "-t", "drop", "-o", temp.MakeFolder("out")};
    for (int i = 0; i < kFiles; ++i) {
      const std::string number = std::to_string(i);
      args.push_back(temp.Write("in/f" + number + ".txt", "keep " + number + "\ndrop\n"));
      temp.Write("out/f" + number + ".txt", "old\n");
    }
    // A new output among the replaced ones is named at once, with no sync of its own.
    args.push_back(temp.Write("in/new.txt", "new\n"));

    StepLog log;
    const CliRun run = RunWith(args);
    ASSERT_EQ(run.status, kExitDone) << run.err;
    for (int i = 0; i < kFiles; ++i) {
      EXPECT_EQ(ReadBytes(temp.Path("out/f" + std::to_string(i) + ".txt")),
                "keep " + std::to_string(i) + "\n");
    }
    EXPECT_EQ(ReadBytes(temp.Path("out/new.txt")), "new\n");

    std::vector<Inode> synced;
    int renames = 0;
    for (const auto& [is_sync, inode] : log.steps) {
      if (is_sync) {
        synced.push_back(inode);
        continue;
      }
      ++renames;
      EXPECT_NE(std::find(synced.begin(), synced.end(), inode), synced.end())
          << "a rename came before the sync of its file";
    }
    EXPECT_EQ(renames, kFiles);
    // One group: every sync before the first rename.
    ASSERT_EQ(log.steps.size(), 2u * kFiles);
    for (int i = 0; i < kFiles; ++i) EXPECT_TRUE(log.steps[static_cast<std::size_t>(i)].first);
  }
}

// A file listed again far down the list, into its own folder: the second entry is listed only
// once the first is done (the scheduler looks a few hundred entries ahead), while the first's
// result may still wait in its group. It must read that result all the same.
TEST(GroupCommitTest, AnEntryListedAfterAnEarlierOneIsDoneReadsItsResult) {
  for (const std::string jobs : {"1", "2"}) {
    SCOPED_TRACE(jobs);
    TempFolder temp;
    const std::string file = temp.Write("a.txt", "1\n2\n3\n");
    std::vector<std::string> args = {"-q", "-j", jobs, "-p",        "4",
                                     "-n", "1",  "-o", temp.root(), file};
    for (int i = 0; i < 400; ++i) {
      const std::string number = std::to_string(i);
      args.push_back(temp.Write(number + ".txt", "x\ny\n"));
    }
    args.push_back(file);
    const CliRun run = RunWith(args);
    ASSERT_EQ(run.status, kExitDone) << run.err;
    EXPECT_EQ(ReadBytes(file), "3\n");
    EXPECT_EQ(ReadBytes(temp.Path("7.txt")), "y\n");
  }
}

}  // namespace
}  // namespace quendry
