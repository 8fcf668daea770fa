// Faults in the middle of a run: each fails its own file with a clear message, the run
// goes on, and no input or earlier output is lost or left half written.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/file_error.h"
#include "cli/run_cli.h"
#include "engine/file_processor.h"
#include "engine/operation.h"
#include "tests/reliability/cli_process.h"
#include "tests/reliability/small_tmpfs.h"
#include "tests/support/process_paths.h"
#include "tests/support/sanitized.h"
#include "tests/support/temp_folder.h"
#include "tests/support/yield_call.h"

namespace quendry {
namespace {

namespace fs = std::filesystem;

// Names in a folder that the atomic writer gives its temporary files.
std::vector<std::string> TempFiles(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".quendry-") && name.ends_with(".tmp")) names.push_back(name);
  }
  return names;
}

// Numbered lines of about `bytes` bytes in all.
std::string ManyLines(std::size_t bytes) {
  std::string text;
  text.reserve(bytes + 64);
  for (int i = 0; text.size() < bytes; ++i) text += "line " + std::to_string(i) + " of text\n";
  return text;
}

// The failure message of one file, or "" when it was processed.
std::string ProcessFailure(FileProcessor& processor, const std::string& input,
                           const std::string& output, YieldHook& yield) {
  const OperationRequest request{Operation::kRemoveBlankLines, "x", 0};
  try {
    ProcessPaths(processor, input, output, request, yield);
  } catch (const FileError& error) {
    return error.what();
  }
  return "";
}

class FaultTest : public ::testing::Test {
 protected:
  int Cli(std::vector<std::string> args, std::string& err) {
    args.insert(args.begin(), {"-o", out_, "-p", "remove-blank-lines", "-q"});
    return RunCliInProcess(args, err);
  }

  TempFolder folder_;
  std::string out_ = folder_.MakeFolder("out");
};

TEST_F(FaultTest, FullOutputFolderFailsOnlyTheFileThatDoesNotFit) {
  const std::string small = folder_.Write("in/small.txt", "a\n\nb\n");
  const std::string big = folder_.Write("in/big.txt", ManyLines(1 << 20));
  const std::string last = folder_.Write("in/last.txt", "c\n");
  SmallTmpfs tmpfs(out_);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  if (!tmpfs.mounted()) {
    // No mount allowed: a file size limit makes writes fail as a full disk does.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = 256 << 10;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  folder_.Write("out/big.txt", "previous\r\n");

  std::string err;
  // One job: beside the big file's writes, which fill the disk for a moment, any file may
  // find it full.
  const int status = Cli({"-j", "1", small, big, last}, err);
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, SIG_DFL);

  EXPECT_EQ(status, kExitSomeFileFailed);
  const std::string reason = tmpfs.mounted() ? "No space left on device" : "File too large";
  EXPECT_EQ(err, "quendry-cli: " + out_ + "/big.txt: " + reason + "\n");
  EXPECT_EQ(ReadBytes(out_ + "/small.txt"), "a\nb\n");
  EXPECT_EQ(ReadBytes(out_ + "/big.txt"), "previous\r\n");
  EXPECT_EQ(ReadBytes(out_ + "/last.txt"), "c\n");
  EXPECT_TRUE(TempFiles(out_).empty());
  EXPECT_EQ(ReadBytes(big), ManyLines(1 << 20));
}

TEST_F(FaultTest, OutputFolderRemovedWhileAFileIsWritten) {
  const std::string first_text = ManyLines(3 << 20);
  const std::string first = folder_.Write("in/first.txt", first_text);
  const std::string second = folder_.Write("in/second.txt", "two\n");
  FileProcessor processor("auto", 4096);
  // Removes the output folder while the first file's result is being written (a new
  // target's result may be an unnamed file, so count turns rather than look for it).
  bool removed = false;
  int turns = 0;
  YieldCall remove_folder([&] {
    if (!removed && ++turns == 8) removed = fs::remove_all(out_) > 0;
  });

  EXPECT_EQ(ProcessFailure(processor, first, out_ + "/first.txt", remove_folder),
            "No such file or directory");
  EXPECT_TRUE(removed);
  NoYield no_yield;
  EXPECT_EQ(ProcessFailure(processor, second, out_ + "/second.txt", no_yield),
            "No such file or directory");
  EXPECT_FALSE(fs::exists(out_));
  EXPECT_EQ(ReadBytes(first), first_text);

  // The same processor carries on once the folder is back.
  fs::create_directory(out_);
  EXPECT_EQ(ProcessFailure(processor, second, out_ + "/second.txt", no_yield), "");
  EXPECT_EQ(ReadBytes(out_ + "/second.txt"), "two\r\n");
}

TEST_F(FaultTest, InputGoneOrUnreadableBeforeItsTurn) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> spoil;
    const char* reason;
  };
  std::vector<Case> cases = {
      {"removed", [](const std::string& path) { fs::remove(path); }, "No such file or directory"},
      {"replaced by a folder",
       [](const std::string& path) {
         fs::remove(path);
         fs::create_directory(path);
       },
       "Is a directory"},
  };
  if (geteuid() != 0) {
    cases.push_back({"no read permission", [](const std::string& path) { chmod(path.c_str(), 0); },
                     "Permission denied"});
  }
  FileProcessor processor("auto", 4096);
  NoYield no_yield;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string spoiled = folder_.Write(std::string("in/") + c.name, "old\n");
    folder_.Write(std::string("out/") + c.name, "previous\r\n");
    const std::string next = folder_.Write("in/next.txt", "next\n");
    c.spoil(spoiled);
    EXPECT_EQ(ProcessFailure(processor, spoiled, out_ + "/" + c.name, no_yield), c.reason);
    EXPECT_EQ(ProcessFailure(processor, next, out_ + "/next.txt", no_yield), "");
    EXPECT_EQ(ReadBytes(out_ + "/" + c.name), "previous\r\n");
    EXPECT_EQ(ReadBytes(out_ + "/next.txt"), "next\r\n");
    EXPECT_TRUE(TempFiles(out_).empty());
  }
}

TEST_F(FaultTest, InputRemovedWhileItIsReadIsStillReadWhole) {
  const std::string text = ManyLines(3 << 20);
  const std::string input = folder_.Write("in/doomed.txt", text);
  FileProcessor processor("auto", 4096);
  YieldCall remove_input([&] { fs::remove(input); });
  EXPECT_EQ(ProcessFailure(processor, input, out_ + "/doomed.txt", remove_input), "");
  EXPECT_FALSE(fs::exists(input));
  std::string expected;
  for (const char c : text) {
    if (c == '\n') expected += '\r';
    expected += c;
  }
  EXPECT_EQ(ReadBytes(out_ + "/doomed.txt"), expected);
}

TEST_F(FaultTest, HostileOutputTargetsAreRefusedOrFollowedAndTheRunGoesOn) {
  const std::string elsewhere = folder_.MakeFolder("elsewhere");
  folder_.Write("out/read-only.txt", "old\r\n");
  chmod((out_ + "/read-only.txt").c_str(), 0444);
  fs::create_directory(out_ + "/folder.txt");
  mkfifo((out_ + "/fifo.txt").c_str(), 0644);
  folder_.Write("elsewhere/real.txt", "old\r\n");
  fs::create_symlink(elsewhere + "/real.txt", out_ + "/link.txt");
  fs::create_symlink(elsewhere + "/new.txt", out_ + "/dangling.txt");
  fs::create_symlink("loop.txt", out_ + "/loop.txt");
  fs::create_symlink("/dev/null", out_ + "/device.txt");
  const std::vector<std::string> names = {"read-only.txt", "folder.txt", "fifo.txt",   "link.txt",
                                          "dangling.txt",  "loop.txt",   "device.txt", "plain.txt"};
  std::vector<std::string> inputs;
  for (const std::string& name : names) inputs.push_back(folder_.Write("in/" + name, name + "\n"));

  std::string err;
  EXPECT_EQ(Cli(inputs, err), kExitSomeFileFailed);

  const auto failure = [&](std::size_t i, const std::string& reason) {
    return "quendry-cli: " + out_ + "/" + names[i] + ": " + reason + "\n";
  };
  EXPECT_EQ(err,
            failure(0, "Permission denied") + failure(1, "Is a directory") +
                failure(2, "Not a regular file") +
                failure(4, "Refusing to follow a symbolic link to a missing file") +
                failure(5, "Refusing to follow a symbolic link that leads through another link") +
                failure(6, "Not a regular file"));
  EXPECT_EQ(ReadBytes(out_ + "/read-only.txt"), "old\r\n");
  EXPECT_EQ(ReadBytes(elsewhere + "/real.txt"), "link.txt\n");
  EXPECT_FALSE(fs::exists(elsewhere + "/new.txt"));
  EXPECT_TRUE(fs::is_symlink(out_ + "/link.txt"));
  EXPECT_TRUE(fs::is_symlink(out_ + "/dangling.txt"));
  EXPECT_EQ(ReadBytes(out_ + "/plain.txt"), "plain.txt\n");
  EXPECT_TRUE(TempFiles(out_).empty());
  EXPECT_TRUE(TempFiles(elsewhere).empty());
}

// Waits (a minute at most) until a process has a file in the folder open for writing.
bool AwaitFileBeingWritten(pid_t pid, const std::string& folder) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  const std::string prefix = fs::canonical(folder).string() + "/";
  for (int wait = 0; wait < 60000; ++wait) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(fds, error)) {
      const std::string file = fs::read_symlink(entry.path(), error).string();
      if (error || !file.starts_with(prefix)) continue;
      std::ifstream info("/proc/" + std::to_string(pid) + "/fdinfo/" +
                         entry.path().filename().string());
      std::string flags_label;
      int flags = 0;
      info >> flags_label >> flags_label >> flags_label >> std::oct >> flags;
      if ((flags & O_ACCMODE) != O_RDONLY) return true;
    }
    usleep(1000);
  }
  return false;
}

TEST_F(FaultTest, KilledWhileWritingLeavesTheTargetWholeAndNoTemporaryFile) {
  const std::string text = ManyLines(64 << 20);
  const std::string input = folder_.Write("in/large.txt", text);
  folder_.Write("out/large.txt", "previous\r\n");
  const std::vector<std::string> args = {"-o", out_,   "-p", "remove-lines-containing",
                                         "-t", "7 of", "-q", input};
  {
    CliProcess cli(args, folder_.Path("err.txt"));
    ASSERT_TRUE(AwaitFileBeingWritten(cli.pid(), out_)) << ReadBytes(folder_.Path("err.txt"));
    // The result being written has no name yet: a kill now leaves nothing behind.
    EXPECT_TRUE(TempFiles(out_).empty());
    cli.Kill();
    EXPECT_EQ(cli.Wait().signal, SIGKILL);
  }

  EXPECT_EQ(ReadBytes(out_ + "/large.txt"), "previous\r\n");
  EXPECT_EQ(ReadBytes(input), text);
  EXPECT_TRUE(TempFiles(out_).empty());

  // A run to its end replaces the target and leaves no temporary file either.
  EXPECT_EQ(RunCliProcess(args, folder_.Path("err.txt")).status, kExitDone);
  std::uintmax_t expected_size = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("7 of") == std::string::npos) expected_size += line.size() + 1;
  }
  EXPECT_EQ(fs::file_size(out_ + "/large.txt"), expected_size);
  EXPECT_TRUE(TempFiles(out_).empty());
}

TEST_F(FaultTest, KilledWithReplacementsAwaitingTheirGroupSyncLeavesEachFileOldOrWholeNew) {
  // Many small files whose outputs exist already: their results wait in groups for one sync.
  constexpr int kFiles = 400;
  const std::string text = ManyLines(16 << 10);
  std::string expected;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("7 of") == std::string::npos) expected += line + "\n";
  }
  for (int i = 0; i < kFiles; ++i) {
    const std::string number = std::to_string(i);
    folder_.Write("in/f" + number + ".txt", text);
    folder_.Write("out/f" + number + ".txt", "previous\n");
  }
  const std::vector<std::string> args = {"-o", out_,
                                         "-j", "1",
                                         "-p", "remove-lines-containing",
                                         "-t", "7 of",
                                         "-q", folder_.Path("in")};
  for (const int delay_ms : {5, 40, 150}) {
    SCOPED_TRACE(delay_ms);
    {
      CliProcess cli(args, folder_.Path("err.txt"));
      std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
      cli.Kill();
      cli.Wait();
    }
    for (int i = 0; i < kFiles; ++i) {
      const std::string now = ReadBytes(out_ + "/f" + std::to_string(i) + ".txt");
      EXPECT_TRUE(now == "previous\n" || now == expected) << i << ": " << now.size() << " bytes";
    }
    EXPECT_TRUE(TempFiles(out_).empty());
  }
  EXPECT_EQ(ReadBytes(folder_.Path("in/f0.txt")), text);
}

// Waits (a minute at most) until the watched file is being read.
bool AwaitRead(int watch_fd) {
  pollfd ready{watch_fd, POLLIN, 0};
  return poll(&ready, 1, 60000) == 1;
}

TEST_F(FaultTest, StopSignalsEndTheRunWithoutATraceAndTellWhich) {
  const std::string text = ManyLines(64 << 20);
  const std::string input = folder_.Write("in/large.txt", text);
  const std::string later = folder_.Write("in/later.txt", "later\n");
  struct Round {
    int number;
    bool target_exists;  // an earlier result to replace, or a new target
    int delay_ms;        // from the first read of the input to the signal
  };
  const Round rounds[] = {{SIGINT, true, 0},  {SIGTERM, true, 3},  {SIGHUP, true, 10},
                          {SIGINT, false, 1}, {SIGTERM, false, 5}, {SIGHUP, false, 20},
                          {SIGINT, true, 30}, {SIGTERM, false, 0}};
  for (const Round& round : rounds) {
    SCOPED_TRACE(strsignal(round.number) + std::string(round.target_exists ? ", replacing" : ""));
    fs::remove(out_ + "/large.txt");
    if (round.target_exists) folder_.Write("out/large.txt", "previous\r\n");
    const int watch_fd = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch_fd, 0);
    ASSERT_GE(inotify_add_watch(watch_fd, input.c_str(), IN_ACCESS), 0);
    CliExit exit;
    {
      CliProcess cli(
          {"-o", out_, "-p", "remove-lines-containing", "-t", "7 of", "-j", "1", input, later},
          folder_.Path("err.txt"));
      ASSERT_TRUE(AwaitRead(watch_fd)) << ReadBytes(folder_.Path("err.txt"));
      std::this_thread::sleep_for(std::chrono::milliseconds(round.delay_ms));
      cli.Signal(round.number);
      exit = cli.Wait();
    }
    close(watch_fd);

    EXPECT_EQ(exit.status, 128 + round.number);
    EXPECT_EQ(ReadBytes(folder_.Path("err.txt")), "quendry-cli: interrupted\n");
    EXPECT_TRUE(TempFiles(out_).empty());
    if (round.target_exists) {
      EXPECT_EQ(ReadBytes(out_ + "/large.txt"), "previous\r\n");
    } else {
      EXPECT_FALSE(fs::exists(out_ + "/large.txt"));
    }
    EXPECT_FALSE(fs::exists(out_ + "/later.txt"));  // no file starts after the signal
    EXPECT_EQ(fs::file_size(input), text.size());
  }
  EXPECT_EQ(ReadBytes(input), text);
}

TEST_F(FaultTest, FileSizeLimitFailsOnlyTheFileBeyondIt) {
  const std::string small = folder_.Write("in/small.txt", "a\n\nb\n");
  const std::string big = folder_.Write("in/big.txt", ManyLines(1 << 20));
  const std::string last = folder_.Write("in/last.txt", "c\n");
  folder_.Write("out/big.txt", "previous\r\n");

  const CliExit exit =
      RunCliProcess({"-o", out_, "-p", "remove-blank-lines", "-q", "-j", "1", small, big, last},
                    folder_.Path("err.txt"), ResourceLimit{RLIMIT_FSIZE, rlim_t{256} << 10});

  EXPECT_EQ(exit.signal, 0);
  EXPECT_EQ(exit.status, kExitSomeFileFailed);
  EXPECT_EQ(ReadBytes(folder_.Path("err.txt")),
            "quendry-cli: " + out_ + "/big.txt: File too large\n");
  EXPECT_EQ(ReadBytes(out_ + "/small.txt"), "a\nb\n");
  EXPECT_EQ(ReadBytes(out_ + "/big.txt"), "previous\r\n");
  EXPECT_EQ(ReadBytes(out_ + "/last.txt"), "c\n");
  EXPECT_TRUE(TempFiles(out_).empty());
}

// Address space too small for a thread and the buffers of every job: the run goes on with
// the workers it could have, every file done and no temporary left.
TEST_F(FaultTest, JobsTheMemoryLimitCannotHoldLeaveFewerWorkers) {
  if (kSanitized)
    GTEST_SKIP() << "the sanitizers' runtime reserves more address space than the limit";
  constexpr int kFiles = 100;
  for (int i = 0; i < kFiles; ++i) {
    folder_.Write("in/f" + std::to_string(i) + ".txt", "a\n\nb\n");
    if (i % 2 == 0) folder_.Write("out/f" + std::to_string(i) + ".txt", "previous\n");
  }
  const CliExit exit =
      RunCliProcess({"-o", out_, "-p", "remove-blank-lines", "-q", "-j", "64", folder_.Path("in")},
                    folder_.Path("err.txt"), ResourceLimit{RLIMIT_AS, rlim_t{128} << 20});
  EXPECT_EQ(exit.signal, 0);
  EXPECT_EQ(exit.status, kExitDone);
  EXPECT_EQ(ReadBytes(folder_.Path("err.txt")), "");
  for (int i = 0; i < kFiles; ++i) {
    EXPECT_EQ(ReadBytes(out_ + "/f" + std::to_string(i) + ".txt"), "a\nb\n") << i;
  }
  EXPECT_TRUE(TempFiles(out_).empty());
}

// Too few descriptors to watch for signals, or to look at the files a folder holds: the run
// says so and fails, never ending in an abort nor passing for a run with nothing to do.
TEST_F(FaultTest, TooFewFileDescriptorsFailTheRunWithAMessage) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own";
  const std::string input = folder_.Write("in/a.txt", "a\n");
  struct Case {
    rlim_t descriptors;
    int expected_status;
    std::string expected_err;
  };
  const Case cases[] = {
      {4, kExitSomeFileFailed, "quendry-cli: Too many open files\n"},
      // The output folder is held for the whole run.
      {5, kExitUsage,
       "quendry-cli: -o: '" + out_ +
           "': Too many open files\nTry 'quendry-cli --help' for more information.\n"},
      {6, kExitSomeFileFailed, "quendry-cli: " + folder_.Path("in") + ": Too many open files\n"},
      // The input's folder is held with the input.
      {7, kExitSomeFileFailed,
       "quendry-cli: " + folder_.Path("in/a.txt") + ": Too many open files\n"},
      {8, kExitSomeFileFailed, "quendry-cli: " + out_ + "/a.txt: Too many open files\n"},
  };
  for (const Case& c : cases) {
    const CliExit exit =
        RunCliProcess({"-o", out_, "-p", "5", "-q", "-j", "1", folder_.Path("in")},
                      folder_.Path("err.txt"), ResourceLimit{RLIMIT_NOFILE, c.descriptors});
    EXPECT_EQ(exit.signal, 0) << c.descriptors;
    EXPECT_EQ(exit.status, c.expected_status) << c.descriptors;
    EXPECT_EQ(ReadBytes(folder_.Path("err.txt")), c.expected_err) << c.descriptors;
    EXPECT_FALSE(fs::exists(out_ + "/a.txt")) << c.descriptors;
  }
}

// Descriptors for one file at a time only (ten, with the standard three and the signal
// pipe): files that find none while others are open wait for fewer to run at once, and
// none fails, as with -j 1.
TEST_F(FaultTest, TooFewFileDescriptorsForEveryJobLeaveFewerWorkers) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own";
  constexpr int kFiles = 51;
  for (int i = 0; i < kFiles; ++i) {
    folder_.Write("in/f" + std::to_string(i) + ".txt", ManyLines(std::size_t{64} << 10) + "\n\n");
  }
  const std::string expected = ManyLines(std::size_t{64} << 10);
  for (const std::string jobs : {"4", "16"}) {
    const CliExit exit =
        RunCliProcess({"-o", out_, "-p", "5", "-q", "-j", jobs, folder_.Path("in")},
                      folder_.Path("err.txt"), ResourceLimit{RLIMIT_NOFILE, 10});
    EXPECT_EQ(exit.signal, 0) << jobs;
    EXPECT_EQ(exit.status, kExitDone) << jobs;
    EXPECT_EQ(ReadBytes(folder_.Path("err.txt")), "") << jobs;
    for (int i = 0; i < kFiles; ++i) {
      EXPECT_TRUE(ReadBytes(out_ + "/f" + std::to_string(i) + ".txt") == expected)
          << jobs << " " << i;
      fs::remove(out_ + "/f" + std::to_string(i) + ".txt");
    }
  }
}

// No thread to be had (each thread's stack larger than the address space left): the run
// works on the calling thread alone, says so once, and does every file.
TEST_F(FaultTest, WithoutAnyThreadTheRunWorksOnTheCallingThreadAlone) {
  if (kSanitized)
    GTEST_SKIP() << "the sanitizers' runtime reserves more address space than the limit";
  constexpr int kFiles = 20;
  for (int i = 0; i < kFiles; ++i) folder_.Write("in/f" + std::to_string(i) + ".txt", "a\n\nb\n");
  // Threads take their stack size from this limit, which the child inherits.
  rlimit saved{};
  getrlimit(RLIMIT_STACK, &saved);
  const rlimit thread_stacks{rlim_t{1} << 30, saved.rlim_max};
  if (saved.rlim_max < thread_stacks.rlim_cur || setrlimit(RLIMIT_STACK, &thread_stacks) != 0) {
    GTEST_SKIP() << "the stack limit cannot be raised";
  }
  const CliExit exit =
      RunCliProcess({"-o", out_, "-p", "5", "-q", "-j", "4", folder_.Path("in")},
                    folder_.Path("err.txt"), ResourceLimit{RLIMIT_AS, rlim_t{512} << 20});
  setrlimit(RLIMIT_STACK, &saved);
  EXPECT_EQ(exit.signal, 0);
  EXPECT_EQ(exit.status, kExitDone);
  EXPECT_EQ(ReadBytes(folder_.Path("err.txt")),
            "quendry-cli: no thread could be started: running on one thread alone\n");
  for (int i = 0; i < kFiles; ++i) {
    EXPECT_EQ(ReadBytes(out_ + "/f" + std::to_string(i) + ".txt"), "a\nb\n") << i;
  }
}

// Results for standard output and a copy of standard input wait in unnamed files of the
// temporary folder: when it is missing, the failure says so rather than blaming the input.
TEST_F(FaultTest, MissingTemporaryFolderIsNamedInTheFailure) {
  const std::string input = folder_.Write("in/a.txt", "a\n\nb\n");
  const std::string missing = folder_.Path("gone");
  const char* saved = std::getenv("TMPDIR");
  const std::optional<std::string> saved_value = saved ? std::optional(saved) : std::nullopt;
  setenv("TMPDIR", missing.c_str(), 1);
  const std::string reason =
      ": cannot make a temporary file in " + missing + " (TMPDIR): No such file or directory\n";
  std::string err;
  EXPECT_EQ(RunCliInProcess({"-p", "5", input}, err), kExitSomeFileFailed);
  EXPECT_EQ(err, "quendry-cli: " + input + reason);
  EXPECT_EQ(RunCliInProcess({"-p", "5", input, "-"}, err), kExitSomeFileFailed);
  EXPECT_EQ(err, "quendry-cli: -" + reason);
  if (saved_value) {
    setenv("TMPDIR", saved_value->c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
}

}  // namespace
}  // namespace quendry
