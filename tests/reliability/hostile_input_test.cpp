// Hostile input: huge files and lines, binary bytes, odd names, deep and looping trees.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cli/run_cli.h"
#include "tests/reliability/cli_process.h"
#include "tests/reliability/deep_tree.h"
#include "tests/support/sanitized.h"
#include "tests/support/temp_folder.h"

namespace quendry {
namespace {

namespace fs = std::filesystem;

// Each test gets its own TempFolder, and out_ is made inside it; folder_ is declared first so it
// exists before out_'s initializer calls MakeFolder.
class HostileInputTest : public ::testing::Test {
 protected:
  // Runs the CLI inside the test process and returns its exit status, compared against the kExit
  // constants; err receives what the CLI writes to standard error.
  int Cli(const std::vector<std::string>& args, std::string& err) {
    return RunCliInProcess(args, err);
  }

  TempFolder folder_;
  std::string out_ = folder_.MakeFolder("out");
};

// The lines of a text, split at LF with a CR before it dropped, blank ones left out, each
// followed by `line_end`, or by its own end (none for a last line without one) when that is
// empty.
std::string WithoutBlankLines(const std::string& text, const std::string& line_end) {
  std::string result;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // next is fixed before end is moved back over a CR, so the scan always resumes just past the
    // LF.
    const std::size_t next = end == std::string::npos ? text.size() : end + 1;
    if (end == std::string::npos) end = text.size();
    // A CR is dropped only when an LF follows it, so a CR at the very end of an unterminated last
    // line stays part of that line. Example: "a\r\n\r\nb\r" keeps "a" with end "\r\n", drops the
    // lone-CR line as blank, and keeps "b\r" with no end; with line_end "\r\n" the result is
    // "a\r\nb\r\r\n".
    if (end > start && text[end - 1] == '\r' && end < text.size()) --end;
    if (end > start) {
      result += text.substr(start, end - start) +
                (line_end.empty() ? text.substr(end, next - end) : line_end);
    }
    start = next;
  }
  return result;
}

TEST_F(HostileInputTest, HundredMegabyteLineIsCutCorrectlyInBoundedMemory) {
  // 50 MiB per run, so the line holding the needle is about 100 MiB long.
  constexpr std::size_t kHalf = 50 << 20;
  const std::string input = folder_.Path("long.txt");
  {
    std::ofstream file(input, std::ios::binary);
    const std::string run(kHalf, 'a');
    // The needle is written in mixed case, yet "-t needle" removes it, so matching ignores case.
    file << run << "NeEdLe" << run << "\nshort needle line\n";
  }
  const CliExit exit = RunCliProcess({"-o", out_, "-p", "remove-text", "-t", "needle", "-q", input},
                                     folder_.Path("err.txt"));
  EXPECT_EQ(exit.status, kExitDone);
  const std::string output = ReadBytes(out_ + "/long.txt");
  // Only the 6-byte needle disappears: two runs plus "\nshort  line\n", which is 13 bytes.
  ASSERT_EQ(output.size(), 2 * kHalf + 13);
  // The two runs join with nothing between them, so no byte of either run was lost or doubled at a
  // piece boundary.
  EXPECT_EQ(output.find_first_not_of('a'), 2 * kHalf);
  EXPECT_EQ(output.substr(2 * kHalf), "\nshort  line\n");
  // The line goes through piece by piece, never held whole.
  if (!kSanitized) {
    // The 64 MiB limit is below the line's size, so the line cannot have been held whole;
    // sanitizer builds skip the check because their own bookkeeping raises resident memory.
    EXPECT_LT(exit.peak_rss_kb, 64 * 1024);
  }
  // Records the peak in the test report even when the check is skipped.
  RecordProperty("peak_rss_kb", std::to_string(exit.peak_rss_kb));
}

// Opt-in (QUENDRY_BIG_TESTS=1): a 1 GiB file streams through in little memory.
TEST_F(HostileInputTest, GigabyteFileStreamsInBoundedMemory) {
  if (std::getenv("QUENDRY_BIG_TESTS") == nullptr) GTEST_SKIP() << "set QUENDRY_BIG_TESTS=1";
  const std::string input = folder_.Path("big.txt");
  std::string block;
  // The block is built from whole lines until it reaches 1 MiB, so every copy of it begins at a
  // line start.
  for (int i = 0; block.size() < (1 << 20); ++i) block += "row " + std::to_string(i) + " text\n";
  std::size_t kept_per_block = 0;
  std::istringstream lines(block);
  for (std::string line; std::getline(lines, line);) {
    // A line is kept unless it contains "7 ". For example, "row 7 text" and "row 17 text" are
    // dropped, but "row 70 text" stays; each kept line counts its newline too.
    if (line.find("7 ") == std::string::npos) kept_per_block += line.size() + 1;
  }
  constexpr int kBlocks = 1024;
  {
    std::ofstream file(input, std::ios::binary);
    for (int i = 0; i < kBlocks; ++i) file << block;
  }
  const CliExit exit =
      RunCliProcess({"-o", out_, "-p", "remove-lines-containing", "-t", "7 ", "-q", input},
                    folder_.Path("err.txt"));
  EXPECT_EQ(exit.status, kExitDone);
  // Every copy of the block is filtered the same way, so the output size is the kept bytes per
  // block times 1024.
  EXPECT_EQ(fs::file_size(out_ + "/big.txt"), kept_per_block * kBlocks);
  if (!kSanitized) {
    EXPECT_LT(exit.peak_rss_kb, 64 * 1024);
  }
  RecordProperty("peak_rss_kb", std::to_string(exit.peak_rss_kb));
}

TEST_F(HostileInputTest, BinaryBytesFullOfNulAndCrAreRefusedOrComeOutExactWithBinary) {
  // A fixed seed makes the same 64 KiB on every run.
  std::mt19937 random(7);
  // The explicit length keeps the embedded NULs. NUL and CR each appear twice, so they come up
  // twice as often as LF, x or X.
  const std::string alphabet("\0\r\n\r\0xX", 7);
  std::string bytes;
  for (int i = 0; i < 65536; ++i) bytes.push_back(alphabet[random() % alphabet.size()]);
  const std::string input = folder_.Write("in/binary.bin", bytes);
  const std::string in_place = folder_.Write("in/copy.bin", bytes);

  std::string err;
  // Without --binary the file is refused and reported, and no output file is created.
  EXPECT_EQ(Cli({"-o", out_, "-p", "remove-blank-lines", "-q", input}, err), kExitSomeFileFailed);
  EXPECT_EQ(err, "quendry-cli: " + input + ": Binary file: not processed\n");
  EXPECT_FALSE(fs::exists(out_ + "/binary.bin"));
  // The output folder is the input's own folder, so this run would write over the file; the next
  // line checks that it stays byte-for-byte the same.
  EXPECT_EQ(Cli({"-o", folder_.Path("in"), "-p", "remove-text", "-t", "x", in_place}, err),
            kExitSomeFileFailed);
  EXPECT_EQ(ReadBytes(in_place), bytes) << "a binary file was changed in place";

  // Each line keeps its own end by default; CR LF ends every line when asked.
  for (const std::string line_end : {"", "\r\n"}) {
    SCOPED_TRACE(line_end.empty() ? "own ends" : "CR LF");
    std::vector<std::string> options = {"-o", out_, "--binary", "-q"};
    if (!line_end.empty()) options.insert(options.end(), {"--line-ends", "crlf"});
    // Each call appends its own arguments to the shared options; err is overwritten by every call.
    const auto run = [&](const std::vector<std::string>& more) {
      std::vector<std::string> args = options;
      args.insert(args.end(), more.begin(), more.end());
      return Cli(args, err);
    };

    ASSERT_EQ(run({"-p", "remove-blank-lines", input}), kExitDone) << err;
    EXPECT_EQ(ReadBytes(out_ + "/binary.bin"), WithoutBlankLines(bytes, line_end));

    ASSERT_EQ(run({"-p", "remove-text", "-t", "x", input}), kExitDone) << err;
    // Removing text drops no line, blank or not; a CR before the cut stays in its line.
    std::string expected;
    std::size_t start = 0;
    const auto add_line = [&](std::string line, const std::string& own_end) {
      std::erase_if(line, [](char c) { return c == 'x' || c == 'X'; });
      expected += line + (line_end.empty() ? own_end : line_end);
    };
    for (std::size_t lf; (lf = bytes.find('\n', start)) != std::string::npos; start = lf + 1) {
      // A CR just before the LF goes into the line's end, not its text, so --line-ends crlf
      // replaces it instead of doubling it.
      const std::size_t end = lf > start && bytes[lf - 1] == '\r' ? lf - 1 : lf;
      add_line(bytes.substr(start, end - start), bytes.substr(end, lf + 1 - end));
    }
    // The unterminated last piece has no end of its own, but in the CR LF pass add_line still
    // gives it "\r\n".
    if (start < bytes.size()) add_line(bytes.substr(start), "");
    EXPECT_EQ(ReadBytes(out_ + "/binary.bin"), expected);
  }
}

// The input contains invalid UTF-8 sequences, including a lone trailing \xFF with no newline.
TEST_F(HostileInputTest, InvalidUtf8BytesAreKeptAsTheyStand) {
  const std::string input =
      folder_.Write("in/mixed.txt", "caf\xE9 one\n\xC3\x28 CAF two\r\n\xF0\x9F\x98 three\n\xFF");
  std::string err;
  ASSERT_EQ(Cli({"-o", out_, "-p", "remove-lines-containing", "-t", "caf", input}, err), kExitDone)
      << err;
  // Both lines containing "caf" go, whatever their case; the surviving bytes come through
  // unchanged, and the file still has no final newline.
  EXPECT_EQ(ReadBytes(out_ + "/mixed.txt"), "\xF0\x9F\x98 three\n\xFF");
  ASSERT_EQ(Cli({"-o", out_, "-p", "keep-text", "-t", "AF", input}, err), kExitDone) << err;
  // keep-text outputs only the matched text, in the input's own case, with each line's own end;
  // lines with no match are dropped.
  EXPECT_EQ(ReadBytes(out_ + "/mixed.txt"), "af\nAF\r\n");
}

TEST_F(HostileInputTest, DevicesAndFifosAreRefusedAsInputsAndTheRunGoesOn) {
  const std::string fifo = folder_.Path("fifo.txt");
  // No process writes to this FIFO, so a CLI that opened it for reading would hang the test.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const std::string after = folder_.Write("after.txt", "kept\n");
  std::string err;
  EXPECT_EQ(Cli({"-o", out_, "-p", "remove-blank-lines", "-q", "/dev/zero", fifo, after}, err),
            kExitSomeFileFailed);
  EXPECT_EQ(err, "quendry-cli: /dev/zero: Not a regular file\nquendry-cli: " + fifo +
                     ": Not a regular file\n");
  EXPECT_EQ(ReadBytes(out_ + "/after.txt"), "kept\n");
  // after.txt is the only file in out_, so neither refused input left a partial output.
  EXPECT_EQ(std::distance(fs::directory_iterator(out_), {}), 1);
}

const std::vector<std::string>& HostileNames() {
  // The list is built once and shared. A 251-character stem plus ".txt" gives a 255-byte name,
  // which the next test checks.
  static const std::vector<std::string> names = {
      "new\nline.txt",   " spaced name .txt",           "-rf.txt", "--help.txt", "*.txt", "?.txt",
      "bad\xFF\xFE.txt", std::string(251, 'n') + ".txt"};
  return names;
}

TEST_F(HostileInputTest, HostileFileNamesAsFileArgumentsAndInAFolder) {
  std::vector<std::string> inputs;
  for (const std::string& name : HostileNames()) {
    inputs.push_back(folder_.Write("in/" + name, "keep\ndrop\n"));
  }
  ASSERT_EQ(fs::path(inputs.back()).filename().string().size(), 255u);
  const std::vector<std::string> options = {"-o", out_,   "-p", "remove-lines-containing",
                                            "-t", "drop", "-q"};

  std::vector<std::string> by_file = options;
  // "--" ends option parsing, so names such as "-rf.txt" and "--help.txt" after it are taken as
  // files.
  by_file.push_back("--");
  by_file.insert(by_file.end(), inputs.begin(), inputs.end());
  std::string err;
  EXPECT_EQ(Cli(by_file, err), kExitDone) << err;
  for (const std::string& name : HostileNames()) {
    EXPECT_EQ(ReadBytes(out_ + "/" + name), "keep\n") << name;
    // The outputs are removed so that the folder run must create each of them again.
    fs::remove(out_ + "/" + name);
  }

  std::vector<std::string> by_folder = options;
  by_folder.push_back(folder_.Path("in"));
  EXPECT_EQ(Cli(by_folder, err), kExitDone) << err;
  for (const std::string& name : HostileNames()) {
    EXPECT_EQ(ReadBytes(out_ + "/" + name), "keep\n") << name;
  }
  // The count matches the list, so a folder walk makes no extra or duplicate outputs.
  EXPECT_EQ(std::distance(fs::directory_iterator(out_), {}),
            static_cast<long>(HostileNames().size()));
}

TEST_F(HostileInputTest, LeadingDashNameWithoutSeparatorIsAUsageErrorThatWritesNothing) {
  const std::string input = folder_.Write("-rf.txt", "keep\n");
  std::string err;
  // Relative to the working folder, as a user would type it.
  const fs::path saved = fs::current_path();
  // The working folder is process-wide; it is changed only for the call and restored before any
  // check.
  fs::current_path(folder_.Path(""));
  const int status = Cli({"-o", out_, "-p", "remove-blank-lines", "-rf.txt"}, err);
  fs::current_path(saved);
  EXPECT_EQ(status, kExitUsage);
  EXPECT_NE(err.find("Try 'quendry-cli --help'"), std::string::npos) << err;
  // A usage error must stop before any file is written.
  EXPECT_TRUE(fs::is_empty(out_));
}

TEST_F(HostileInputTest, FoldersOfEveryNameAreWalked) {
  const std::vector<std::string> folders = {
      "sub dir",   "-dash",  "st*r",    std::string(255, 'f'),
      "new\nline", "what?",  "bad\xFF", "\x1b]0;title\x07",
      ".hidden",   "~tilde",
  };
  for (std::size_t i = 0; i < folders.size(); ++i) {
    // Each file gets a distinct index, because all outputs land directly in out_ and would
    // otherwise overwrite each other.
    folder_.Write("in/" + folders[i] + "/file" + std::to_string(i) + ".txt", "x\n");
  }
  std::string err;
  // --hidden is needed for the ".hidden" folder to be walked.
  EXPECT_EQ(
      Cli({"-o", out_, "-p", "remove-blank-lines", "-q", "--hidden", folder_.Path("in")}, err),
      kExitDone)
      << err;
  for (std::size_t i = 0; i < folders.size(); ++i) {
    EXPECT_TRUE(fs::exists(out_ + "/file" + std::to_string(i) + ".txt")) << folders[i];
  }
}

// Links met in a walk are skipped, not failed; followed (-L), those that lead nowhere are
// still skipped, a folder met again through a link is walked once, and a file behind a
// link is listed under the link's name.
TEST_F(HostileInputTest, LinksTheWalkMeetsAreSkippedNotFailed) {
  folder_.Write("in/a.txt", "a\n");
  const std::string in = folder_.Path("in");
  fs::create_symlink("nowhere", in + "/dangling");
  fs::create_symlink("loop2", in + "/loop1");
  fs::create_symlink("loop1", in + "/loop2");
  fs::create_symlink(".", in + "/self");
  fs::create_symlink("a.txt", in + "/linked.txt");
  std::string err;
  // Without -L all five links (dangling, loop1, loop2, self, linked.txt) are skipped, and the run
  // still succeeds.
  EXPECT_EQ(Cli({"-o", out_, "-p", "remove-blank-lines", in}, err), kExitDone);
  EXPECT_NE(err.find(": 1 file: 1 written, 0 empty, 0 failed, 5 skipped: 5 link; "),
            std::string::npos)
      << err;
  EXPECT_EQ(ReadBytes(out_ + "/a.txt"), "a\n");
  EXPECT_FALSE(fs::exists(out_ + "/linked.txt"));

  // With -L, linked.txt is written under its own name, and three of the five links remain in the
  // skipped count.
  EXPECT_EQ(Cli({"-o", out_, "-p", "remove-blank-lines", "-L", in}, err), kExitDone);
  EXPECT_NE(err.find(": 2 files: 2 written, 0 empty, 0 failed, 3 skipped: 3 link; "),
            std::string::npos)
      << err;
  EXPECT_EQ(ReadBytes(out_ + "/linked.txt"), "a\n");
}

TEST_F(HostileInputTest, FolderThatCannotBeReadIsAFailureLine) {
  // Permission bits do not stop root, so the test could not fail.
  if (geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  folder_.Write("in/locked/a.txt", "a\n");
  folder_.Write("in/b.txt", "b\n");
  const std::string locked = folder_.Path("in/locked");
  fs::permissions(locked, fs::perms::none);
  std::string err;
  const int status = Cli({"-o", out_, "-p", "remove-blank-lines", "-q", folder_.Path("in")}, err);
  // Access is restored right after the run so that the temporary folder can be removed even if a
  // check below fails.
  fs::permissions(locked, fs::perms::owner_all);
  EXPECT_EQ(status, kExitSomeFileFailed);
  // With -q, the unreadable folder is the only line written to standard error.
  EXPECT_EQ(err, "quendry-cli: " + locked + ": Permission denied\n");
  EXPECT_EQ(ReadBytes(out_ + "/b.txt"), "b\n");
}

TEST_F(HostileInputTest, DeepTreeWithLinkLoopsEndsAndListsEveryFile) {
  const std::string root = folder_.Path("deep");
  const DeepTree tree(root, 3000);
  // The deepest file's full path is longer than PATH_MAX, so it cannot be reached through a single
  // absolute path.
  ASSERT_GT(DeepPath(root, 3000, "level3000.txt").size(), std::size_t{PATH_MAX});
  std::string err;
  EXPECT_EQ(Cli({"-o", out_, "-p", "remove-blank-lines", "-q", "-L", root}, err), kExitDone) << err;
  EXPECT_EQ(ReadBytes(out_ + "/level10.txt"), "x\n");
  EXPECT_EQ(ReadBytes(out_ + "/level3000.txt"), "x\n");
  // Exactly two outputs exist, so the followed walk neither stopped early nor listed any file
  // twice.
  EXPECT_EQ(std::distance(fs::directory_iterator(out_), {}), 2);

  // Kept in place, and as a tree whose folders are made past PATH_MAX.
  const std::string tree_out = folder_.MakeFolder("tree");
  const struct TreeRemoval {
    std::string root;
    // The destructor removes the output tree when the test ends, even if an ASSERT returns early.
    ~TreeRemoval() { DeepTree::Remove(root); }
  } tree_removal{tree_out};
  // The first pass copies into tree_out, keeping the folder layout; the second pass rewrites the
  // tree in place.
  for (const std::vector<std::string>& mode :
       {std::vector<std::string>{"-o", tree_out, "--keep-tree"}, std::vector<std::string>{"-i"}}) {
    std::vector<std::string> args = {"-p", "remove-line-number", "-n", "2", "-q", "-j", "2"};
    args.insert(args.end(), mode.begin(), mode.end());
    args.push_back(root);
    EXPECT_EQ(Cli(args, err), kExitDone) << err;
  }
  EXPECT_EQ(ReadDeep(DeepPath(tree_out, 3000, "level3000.txt")), "x\n");
  EXPECT_EQ(ReadDeep(DeepPath(root, 3000, "level3000.txt")), "x\n");
}

}  // namespace
}  // namespace quendry
