#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "cli/run_cli.h"
#include "fsio/run_history.h"
#include "fsio/runs_folder.h"
#include "fsio/undo_run.h"
#include "tests/reliability/cli_process.h"
#include "tests/reliability/deep_tree.h"
#include "tests/reliability/small_tmpfs.h"
#include "tests/support/temp_folder.h"

namespace quendry {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

// Everything a file or link is, for comparing a tree before and after: its kind, access,
// owner, inode and links, time of modification, extended attributes and bytes. Folders
// only by their access (their times move with every name made in them).
std::string Describe(const std::string& path) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) return "missing";
  std::ostringstream text;
  text << std::oct << status.st_mode << std::dec << ' ' << status.st_uid << ':' << status.st_gid;
  if (S_ISDIR(status.st_mode)) return text.str();
  text << " inode " << status.st_ino << " links " << status.st_nlink << " time "
       << status.st_mtim.tv_sec << '.' << status.st_mtim.tv_nsec;
  if (S_ISLNK(status.st_mode)) return text.str() + " -> " + fs::read_symlink(path).string();
  char names[1024];
  const ssize_t size = llistxattr(path.c_str(), names, sizeof names);
  for (ssize_t at = 0; at < size; at += static_cast<ssize_t>(std::strlen(names + at)) + 1) {
    char value[256];
    const ssize_t length = lgetxattr(path.c_str(), names + at, value, sizeof value);
    text << ' ' << (names + at) << '=' << std::string(value, length > 0 ? length : 0);
  }
  return text.str() + " bytes " + ReadBytes(path);
}

std::map<std::string, std::string> Snapshot(const std::string& root) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    tree[entry.path().string()] = Describe(entry.path().string());
  }
  return tree;
}

class UndoTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("XDG_STATE_HOME", state_.c_str(), 1); }

  // quendry-cli run to its end; its standard error in err_.
  int Cli(const std::vector<std::string>& args) {
    const CliExit exit = RunCliProcess(args, folder_.Path("err.txt"));
    err_ = ReadBytes(folder_.Path("err.txt"));
    return exit.status;
  }

  std::string RunsPath() const { return state_ + "/quendry/runs"; }

  std::vector<RunSummary> Runs() const {
    const UniqueFd runs(open(RunsPath().c_str(), O_RDONLY | O_DIRECTORY));
    return runs.valid() ? ListRuns(runs.get()) : std::vector<RunSummary>();
  }

  TempFolder folder_;
  std::string state_ = folder_.Path("state");
  std::string tree_ = folder_.MakeFolder("tree");
  std::string err_;
};

TEST_F(UndoTest, UndoPutsEveryReplacedFileBackAsItWasAndUndoingTheUndoTakesTheRunAgain) {
  folder_.Write("tree/plain.txt", "keep\ndrop x\nkeep too\n");
  folder_.Write("tree/sub/crlf.txt", "a\r\nx\r\nb");
  // UTF-16 with its mark, both byte orders.
  folder_.Write("tree/sub/wide-le.txt", std::string("\xff\xfex\0\n\0a\0\n\0", 10));
  folder_.Write("tree/sub/wide-be.txt", std::string("\xfe\xff\0a\0\n\0x\0\n", 10));
  // A name no terminal shows plainly, and bytes that are not UTF-8.
  folder_.Write("tree/odd \x01name\xff.txt", "x\ny\n");
  // Two names of one file: the run replaces one name, the other keeps the old file.
  const std::string linked = folder_.Write("tree/linked.txt", "one\nx\n");
  ASSERT_EQ(link(linked.c_str(), folder_.Path("tree/sub/second-name.txt").c_str()), 0);
  // A link of the user's own: it stays a link, the file it leads to is replaced.
  folder_.Write("tree/sub/target.txt", "t\nx\n");
  folder_.MakeLink("tree/own-link.txt", "sub/target.txt");
  // Access and times of its own, and an attribute where the file system keeps them.
  const std::string shaped = folder_.Write("tree/shaped.txt", "s\nx\n");
  chmod(shaped.c_str(), 0640);
  lsetxattr(shaped.c_str(), "user.note", "kept", 4, 0);
  const struct timespec old_times[2] = {{1'000'000'000, 5}, {1'000'000'000, 123'456'789}};
  utimensat(AT_FDCWD, shaped.c_str(), old_times, AT_SYMLINK_NOFOLLOW);
  // Read-only: the run refuses it, and undo has nothing to give back.
  const std::string locked = folder_.Write("tree/locked.txt", "x\n");
  chmod(locked.c_str(), 0444);
  const std::map<std::string, std::string> before = Snapshot(tree_);

  ASSERT_EQ(Cli({"-i", "-L", "-p", "0", "-t", "x", "-q", tree_}), kExitSomeFileFailed) << err_;
  EXPECT_NE(err_.find("locked.txt"), std::string::npos) << err_;
  const std::map<std::string, std::string> after_run = Snapshot(tree_);
  EXPECT_EQ(ReadBytes(folder_.Path("tree/plain.txt")), "keep\nkeep too\n");
  ASSERT_EQ(Runs().size(), 1u);
  EXPECT_EQ(Runs()[0].files, 9u);  // the second name of the linked file is an input too

  EXPECT_EQ(Cli({"undo"}), kExitDone) << err_;
  EXPECT_EQ(Snapshot(tree_), before);
  EXPECT_NE(err_.find("9 files put back, 0 left, 0 failed"), std::string::npos) << err_;
  // Taken back whole, the run is gone; the undo is the run there is to take back.
  ASSERT_EQ(Runs().size(), 1u);
  EXPECT_NE(Runs()[0].command.find("quendry-cli undo"), std::string::npos);

  EXPECT_EQ(Cli({"undo"}), kExitDone) << err_;
  EXPECT_EQ(Snapshot(tree_), after_run);
}

TEST_F(UndoTest, FileChangedSinceTheRunIsLeftAndNamedUnlessForced) {
  folder_.Write("tree/a.txt", "a\nx\n");
  const std::string changed = folder_.Write("tree/b.txt", "b\nx\n");
  ASSERT_EQ(Cli({"-i", "-p", "0", "-t", "x", "-q", tree_}), kExitDone) << err_;
  const std::string run = Runs().at(0).id;
  folder_.Write("tree/b.txt", "edited since\n");

  EXPECT_EQ(Cli({"undo", run}), kExitSomeFileFailed);
  EXPECT_NE(err_.find(changed + ": changed since the run; left as it is"), std::string::npos)
      << err_;
  EXPECT_EQ(ReadBytes(folder_.Path("tree/a.txt")), "a\nx\n");
  EXPECT_EQ(ReadBytes(changed), "edited since\n");

  // The run stays, with what it could not give back; forced, that goes back too.
  EXPECT_EQ(Cli({"undo", run, "--force"}), kExitDone) << err_;
  EXPECT_EQ(ReadBytes(changed), "b\nx\n");
  EXPECT_EQ(ReadBytes(folder_.Path("tree/a.txt")), "a\nx\n");
  EXPECT_NE(err_.find("1 file put back, 1 already as it was"), std::string::npos) << err_;
}

// The kinds of the records of the only run.
std::vector<JournalRecord::Kept> KeptKinds(const std::vector<RunSummary>& runs,
                                           const std::string& runs_path) {
  std::vector<JournalRecord::Kept> kinds;
  if (runs.size() != 1) return kinds;
  const UniqueFd run(open((runs_path + "/" + runs[0].id).c_str(), O_RDONLY | O_DIRECTORY));
  VisitRunRecords(run.get(), RecordOrder::kAsMade,
                  [&kinds](const JournalRecord& record) { kinds.push_back(record.kept); });
  return kinds;
}

TEST_F(UndoTest, FilesOfAnotherFileSystemAreLinkedAtItsTopOrCopied) {
  const std::string top = folder_.MakeFolder("mounted");
  const SmallTmpfs other(top);
  if (!other.mounted()) GTEST_SKIP() << "needs root to mount a small file system";
  const std::string tree = top + "/tree";
  const std::string file = folder_.Write("mounted/tree/a.txt", "a\nx\n");
  chmod(file.c_str(), 0604);
  const struct timespec old_times[2] = {{1'000'000'000, 0}, {1'000'000'000, 987'654'321}};
  utimensat(AT_FDCWD, file.c_str(), old_times, 0);
  const std::string before = Describe(file);

  // A top of the user's own: a folder of the run's there keeps the old file itself.
  ASSERT_EQ(Cli({"-i", "-p", "0", "-t", "x", "-q", tree}), kExitDone) << err_;
  EXPECT_EQ(KeptKinds(Runs(), RunsPath()),
            std::vector<JournalRecord::Kept>{JournalRecord::Kept::kFarLink});
  const std::string far_folder = top + "/.quendry-runs/" + Runs().at(0).id;
  struct stat far {};
  EXPECT_EQ(stat(far_folder.c_str(), &far), 0);
  EXPECT_EQ(far.st_mode & 0777, 0700u);
  EXPECT_EQ(Cli({"undo"}), kExitDone) << err_;
  EXPECT_EQ(Describe(file), before);
  // Taken back whole, the run's folder there went with it (the undo keeps one of its own).
  EXPECT_FALSE(fs::exists(far_folder));
  EXPECT_EQ(KeptKinds(Runs(), RunsPath()),
            std::vector<JournalRecord::Kept>{JournalRecord::Kept::kFarLink});
  // A run the journal lets go takes its folder there along.
  const std::string undo_far_folder = top + "/.quendry-runs/" + Runs().at(0).id;
  ASSERT_TRUE(fs::exists(undo_far_folder));
  setenv("QUENDRY_UNDO_LIMIT", "1", 1);
  ASSERT_EQ(Cli({"-i", "-p", "0", "-t", "x", "-q", tree}), kExitDone) << err_;
  unsetenv("QUENDRY_UNDO_LIMIT");
  EXPECT_FALSE(fs::exists(undo_far_folder));

  // Someone else's top: a copy, with the old file's access and time.
  fs::remove_all(state_);
  folder_.Write("mounted/tree/a.txt", "a\nx\n");
  ASSERT_EQ(chown(top.c_str(), kNobody, kNobody), 0);
  const std::string before_copy = Describe(file);
  ASSERT_EQ(Cli({"-i", "-p", "0", "-t", "x", "-q", tree}), kExitDone) << err_;
  EXPECT_EQ(KeptKinds(Runs(), RunsPath()),
            std::vector<JournalRecord::Kept>{JournalRecord::Kept::kCopy});
  EXPECT_EQ(Cli({"undo", Runs().at(0).id}), kExitDone) << err_;
  // A new inode, all else as it was.
  const std::string after = Describe(file);
  EXPECT_EQ(after.substr(0, after.find(" inode")),
            before_copy.substr(0, before_copy.find(" inode")));
  EXPECT_EQ(after.substr(after.find(" links")), before_copy.substr(before_copy.find(" links")));
}

TEST_F(UndoTest, KilledRunIsTakenBackForTheFilesItReplaced) {
  constexpr int kFiles = 300;
  std::string text;
  for (int i = 0; i < 4000; ++i) text += "line " + std::to_string(i) + " of x\n";
  for (int i = 0; i < kFiles; ++i) folder_.Write("tree/f" + std::to_string(i) + ".txt", text);
  const std::vector<std::string> args = {"-i", "-j", "1", "-p", "2", "-t", "x", "-q", tree_};
  {
    // Killed once it has replaced some files, and long before the last.
    CliProcess cli(args, folder_.Path("err.txt"));
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < give_up && (Runs().empty() || Runs()[0].files == 0)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    cli.Kill();
    cli.Wait();
  }
  ASSERT_EQ(Runs().size(), 1u);
  EXPECT_LT(Runs()[0].files, std::uint64_t{kFiles});
  EXPECT_EQ(Cli({"undo"}), kExitDone) << err_;
  for (int i = 0; i < kFiles; ++i) {
    EXPECT_EQ(ReadBytes(folder_.Path("tree/f" + std::to_string(i) + ".txt")), text) << i;
  }
}

TEST_F(UndoTest, StoppedUndoPutsBackNoFurtherFileAndKeepsTheRun) {
  const std::string file = folder_.Write("tree/a.txt", "a\nx\n");
  ASSERT_EQ(Cli({"-i", "-p", "0", "-t", "x", "-q", tree_}), kExitDone) << err_;
  const std::string id = Runs().at(0).id;
  {
    const UniqueFd runs(open(RunsPath().c_str(), O_RDONLY | O_DIRECTORY));
    const UniqueFd run = OpenRunForUndo(runs.get(), id);
    std::stop_source stop;
    stop.request_stop();
    const UndoCounts counts = UndoRun(
        run.get(), false, nullptr, [](auto&&...) {}, stop.get_token());
    EXPECT_TRUE(counts.stopped);
    EXPECT_EQ(counts.restored, 0u);
  }
  EXPECT_EQ(ReadBytes(file), "a\n");
  EXPECT_EQ(Cli({"undo", id}), kExitDone) << err_;
  EXPECT_EQ(ReadBytes(file), "a\nx\n");
}

TEST_F(UndoTest, TwoRunsAtOnceEachKeepTheirOwnJournal) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i) + " of x\n";
  for (int i = 0; i < 50; ++i) {
    folder_.Write("tree/one/f" + std::to_string(i) + ".txt", text);
    folder_.Write("tree/two/f" + std::to_string(i) + ".txt", text);
  }
  {
    CliProcess one({"-i", "-p", "2", "-t", "x", "-q", folder_.Path("tree/one")},
                   folder_.Path("one.txt"));
    CliProcess two({"-i", "-p", "2", "-t", "x", "-q", folder_.Path("tree/two")},
                   folder_.Path("two.txt"));
    EXPECT_EQ(one.Wait().status, kExitDone) << ReadBytes(folder_.Path("one.txt"));
    EXPECT_EQ(two.Wait().status, kExitDone) << ReadBytes(folder_.Path("two.txt"));
  }
  const std::vector<RunSummary> runs = Runs();
  ASSERT_EQ(runs.size(), 2u);
  for (const RunSummary& run : runs) {
    EXPECT_EQ(run.files, 50u);
    EXPECT_EQ(Cli({"undo", run.id}), kExitDone) << err_;
  }
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(ReadBytes(folder_.Path("tree/one/f" + std::to_string(i) + ".txt")), text);
    EXPECT_EQ(ReadBytes(folder_.Path("tree/two/f" + std::to_string(i) + ".txt")), text);
  }
}

TEST_F(UndoTest, LimitsKeepTheLatestRunsAndSwitchTheJournalOff) {
  const std::string file = folder_.Write("tree/a.txt", std::string(600, 'a') + "\n");
  const auto run = [&](const std::vector<std::string>& extra) {
    std::vector<std::string> args = {"-i", "-p", "6", "-t", "a", "-r", "b", "-q", tree_};
    args.insert(args.begin(), extra.begin(), extra.end());
    ASSERT_EQ(Cli(args), kExitDone) << err_;
    // Back to a's for the next run.
    folder_.Write("tree/a.txt", std::string(600, 'a') + "\n");
  };
  const struct Case {
    const char* limit;
    std::vector<std::string> extra;
    std::size_t runs_left;  // after four runs
  } cases[] = {
      {"", {}, 4},      {"3", {}, 3},
      {"20,1K", {}, 2},  // 601 bytes each: one run kept beside the new one
      {"0", {}, 0},     {"", {"--no-undo"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    fs::remove_all(state_);
    setenv("QUENDRY_UNDO_LIMIT", c.limit, 1);
    for (int i = 0; i < 4; ++i) run(c.extra);
    EXPECT_EQ(Runs().size(), c.runs_left);
  }
  // One run keeps no more than the limit either.
  fs::remove_all(state_);
  folder_.Write("tree/b.txt", std::string(600, 'a') + "\n");
  setenv("QUENDRY_UNDO_LIMIT", "1K", 1);
  ASSERT_EQ(Cli({"-i", "-j", "1", "-p", "6", "-t", "a", "-r", "b", "-q", tree_}), kExitDone);
  EXPECT_NE(err_.find(": not kept for undo: the journal's limit of 1024 bytes is reached"),
            std::string::npos)
      << err_;
  ASSERT_EQ(Runs().size(), 1u);
  EXPECT_EQ(Runs()[0].files, 1u);
  setenv("QUENDRY_UNDO_LIMIT", "lots", 1);
  EXPECT_EQ(Cli({"-i", "-p", "0", "-t", "x", tree_}), kExitUsage);
  EXPECT_NE(err_.find("QUENDRY_UNDO_LIMIT: 'lots' is no limit"), std::string::npos) << err_;
  unsetenv("QUENDRY_UNDO_LIMIT");
}

TEST_F(UndoTest, JournalThatOthersCouldChangeIsNotUsed) {
  const std::string file = folder_.Write("tree/a.txt", "a\nx\n");
  ASSERT_EQ(Cli({"-i", "-p", "0", "-t", "x", "-q", tree_}), kExitDone) << err_;
  folder_.Write("tree/a.txt", "a\nx\n");
  chmod((state_ + "/quendry").c_str(), 0755);

  // The run goes on, saying once that it cannot be taken back.
  EXPECT_EQ(Cli({"-i", "-p", "0", "-t", "x", "-q", tree_}), kExitDone);
  EXPECT_NE(err_.find("undo: " + state_ + "/quendry: not a private folder of this user"),
            std::string::npos)
      << err_;
  folder_.Write("tree/a.txt", "a\nx\n");
  // Required, nothing is done.
  EXPECT_EQ(Cli({"--undo-required", "-i", "-p", "0", "-t", "x", "-q", tree_}), kExitSomeFileFailed);
  EXPECT_NE(err_.find("nothing done (--undo-required)"), std::string::npos) << err_;
  EXPECT_EQ(ReadBytes(file), "a\nx\n");
  EXPECT_EQ(Cli({"undo"}), kExitSomeFileFailed);
  EXPECT_EQ(ReadBytes(file), "a\nx\n");

  // A run's folder someone else owns is no run of ours.
  chmod((state_ + "/quendry").c_str(), 0700);
  if (geteuid() != 0) return;
  const std::vector<RunSummary> runs = Runs();
  ASSERT_EQ(runs.size(), 1u);
  ASSERT_EQ(chown((RunsPath() + "/" + runs[0].id).c_str(), kNobody, kNobody), 0);
  EXPECT_TRUE(Runs().empty());
  EXPECT_EQ(Cli({"undo", runs[0].id}), kExitSomeFileFailed);
  EXPECT_NE(err_.find("not a private folder of this user"), std::string::npos) << err_;
}

TEST_F(UndoTest, FullJournalIsSaidOnceOrRefusesTheFilesItCannotKeep) {
  const std::string state = folder_.MakeFolder("small-state");
  const SmallTmpfs full(state);
  if (!full.mounted()) GTEST_SKIP() << "needs root to mount a small file system";
  setenv("XDG_STATE_HOME", state.c_str(), 1);
  // The tree's file system has no top of the user's own either (a copy of each file, then).
  const std::string top = folder_.MakeFolder("mounted");
  const SmallTmpfs other(top, "4m");
  ASSERT_TRUE(other.mounted());
  ASSERT_EQ(chown(top.c_str(), kNobody, kNobody), 0);
  tree_ = top + "/tree";
  // On another file system than the journal's: each kept file is a copy, and a few fill it.
  const std::string old_text = std::string(64 << 10, 'x') + "\nkept\n";
  const auto write_tree = [&] {
    for (int i = 0; i < 8; ++i)
      folder_.Write("mounted/tree/f" + std::to_string(i) + ".txt", old_text);
  };
  write_tree();
  EXPECT_EQ(Cli({"-i", "-j", "1", "-p", "0", "-t", "x", "-q", tree_}), kExitDone) << err_;
  const std::string said = "not kept for undo: No space left on device";
  ASSERT_NE(err_.find(said), std::string::npos) << err_;
  EXPECT_EQ(err_.find(said), err_.rfind(said)) << "said once: " << err_;
  EXPECT_EQ(Cli({"undo"}), kExitDone) << err_;
  int taken_back = 0;
  for (int i = 0; i < 8; ++i) {
    const std::string now = ReadBytes(folder_.Path("mounted/tree/f" + std::to_string(i) + ".txt"));
    EXPECT_TRUE(now == old_text || now == "kept\n") << i;
    taken_back += now == old_text ? 1 : 0;
  }
  EXPECT_GT(taken_back, 0);
  EXPECT_LT(taken_back, 8);

  fs::remove_all(state + "/quendry");
  write_tree();
  EXPECT_EQ(Cli({"--undo-required", "-i", "-j", "1", "-p", "0", "-t", "x", "-q", tree_}),
            kExitSomeFileFailed);
  EXPECT_NE(err_.find("not replaced: the old file could not be kept for undo: No space left on "
                      "device"),
            std::string::npos)
      << err_;
  EXPECT_EQ(Cli({"undo"}), kExitDone) << err_;
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(ReadBytes(folder_.Path("mounted/tree/f" + std::to_string(i) + ".txt")), old_text)
        << i;
  }
}

TEST_F(UndoTest, AWalkLeavesTheJournalAlone) {
  const std::string file = folder_.Write("tree/a.txt", "a\nx\n");
  ASSERT_EQ(Cli({"-i", "-p", "0", "-t", "x", "-q", tree_}), kExitDone) << err_;
  const std::string run = Runs().at(0).id;
  const std::string kept = RunsPath() + "/" + run + "/1";
  ASSERT_EQ(ReadBytes(kept), "a\nx\n");
  // In place over a folder that holds the journal, hidden names and all.
  ASSERT_EQ(Cli({"-i", "--hidden", "-p", "0", "-t", "x", "-q", folder_.root()}), kExitDone) << err_;
  EXPECT_EQ(ReadBytes(kept), "a\nx\n");
  EXPECT_EQ(Cli({"undo", run}), kExitDone) << err_;
  EXPECT_EQ(ReadBytes(file), "a\nx\n");
}

TEST_F(UndoTest, FilesPastPathMaxAreTakenBack) {
  const std::string root = folder_.Path("deep");
  const DeepTree tree(root, 3000);
  const std::string deepest = DeepPath(root, 3000, "level3000.txt");
  ASSERT_GT(deepest.size(), std::size_t{PATH_MAX});
  ASSERT_EQ(Cli({"-i", "-p", "0", "-t", "x", "-q", root}), kExitDone) << err_;
  EXPECT_EQ(ReadDeep(deepest), "");
  EXPECT_EQ(Cli({"undo"}), kExitDone) << err_;
  EXPECT_EQ(ReadDeep(deepest), "x\n");
  EXPECT_EQ(ReadDeep(DeepPath(root, 10, "level10.txt")), "x\n");
}

}  // namespace
}  // namespace quendry
