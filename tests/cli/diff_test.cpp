/*
 * Drives RunCli through RunWith with --diff and checks the unified diff printed on standard
 * output. The cases cover line-end conversions announced in the header, UTF-16 and code-page input
 * shown as UTF-8, colouring, failing inputs beside a good one, and very long runs and lines. Each
 * test writes its inputs into a TempFolder and compares the output with Header plus the expected
 * hunks. Several tests also check that the inputs and any output folder are left untouched. One
 * test sets and restores LC_ALL, and another reads /proc/self/io to bound the bytes a run reads.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/cli/cli_run.h"
#include "tests/support/temp_folder.h"

namespace quendry {
namespace {

// One row of the table: name feeds SCOPED_TRACE and the input file's name, and args are appended
// after "-q --diff <path>".
struct DiffCase {
  const char* name;
  std::string input;
  Args args;
  std::string hunks;           // after the header; the header alone when only line ends change
  std::string line_ends = "";  // the header's line-ends line, or none
};

// Prints the two path lines with a/ and b/ prefixes, and adds the line-ends line only for a
// non-empty line_ends. For example, "x.txt" with "LF -> CRLF" gives "--- a/x.txt\n+++ b/x.txt\n#
// line ends: LF -> CRLF\n".
std::string Header(const std::string& path, const std::string& line_ends) {
  return "--- a/" + path + "\n+++ b/" + path + "\n" +
         (line_ends.empty() ? "" : "# line ends: " + line_ends + "\n");
}

TEST(DiffTest, ShowsWhatEachFileBecomesInUtf8WithLineEndsInTheHeader) {
  const std::vector<DiffCase> cases = {
      {"lf-to-crlf",
       "a\nDEBUG\nb\n",
       {"-p", "0", "-t", "debug", "--line-ends", "crlf"},
       "@@ -1,3 +1,2 @@\n a\n-DEBUG\n b\n",
       "LF -> CRLF"},
      {"kept-ends",
       "a\r\nDEBUG\nb\n",
       {"-p", "0", "-t", "debug", "--line-ends", "keep"},
       "@@ -1,3 +1,2 @@\n a\n-DEBUG\n b\n"},
      {"kept-by-default",
       "a\r\nb\nc",
       {"-p", "0", "-t", "b"},
       "@@ -1,3 +1,2 @@\n a\n-b\n c\n\\ No newline at end of file\n"},
      {"crlf-to-lf", "a\r\nb\r\n", {"-p", "0", "-t", "z", "--line-ends", "lf"}, "", "CRLF -> LF"},
      {"mixed-to-crlf",
       "a\r\nb\n",
       {"-p", "0", "-t", "z", "--line-ends", "crlf"},
       "",
       "LF and CRLF -> CRLF"},
      {"no-change", "a\nb\n", {"-p", "0", "-t", "z", "--line-ends", "keep"}, ""},
      {"last-line-gets-an-end",
       "a\nb",
       {"-p", "0", "-t", "z", "--line-ends", "lf"},
       "@@ -1,2 +1,2 @@\n a\n-b\n\\ No newline at end of file\n+b\n"},
      {"keep-text-changes-before-removals",
       "xaby\nnone\nab\n",
       {"-p", "3", "-t", "ab", "--line-ends", "keep"},
       "@@ -1,3 +1,2 @@\n-xaby\n-none\n+ab\n ab\n"},
      {"nothing-kept", "DEBUG\n", {"-p", "0", "-t", "debug"}, "@@ -1 +0,0 @@\n-DEBUG\n"},
      {"utf16-shown-in-utf8",
       std::string("\xFF\xFE"
                   "a\0\xE9\0\n\0=\xD8\0\xDE\n\0D\0\n\0",
                   18),
       {"-p", "0", "-t", "d", "--line-ends", "crlf"},
       "@@ -1,3 +1,2 @@\n a\xC3\xA9\n \xF0\x9F\x98\x80\n-D\n",
       "LF -> CRLF"},
      {"code-page-shown-in-utf8",
       "caf\xE9\nD\n",
       {"-p", "0", "-t", "d", "--encoding", "windows-1252", "--line-ends", "keep"},
       "@@ -1,2 +1 @@\n caf\xC3\xA9\n-D\n"},
  };
  // One folder serves every case; each file takes its case's name, so no two cases write the same
  // path.
  TempFolder temp;
  for (const DiffCase& test : cases) {
    SCOPED_TRACE(test.name);
    const std::string path = temp.Write(std::string(test.name) + ".txt", test.input);
    // The case's options follow the file operand, so options placed after a path must still be
    // parsed.
    const CliRun run = RunWith(Concat({"-q", "--diff", path}, test.args));
    EXPECT_EQ(run.status, kExitDone) << run.err;
    // When neither hunks nor a line-end change is expected, nothing at all is printed, not even
    // the header (see "no-change").
    const bool shown = !test.hunks.empty() || !test.line_ends.empty();
    EXPECT_EQ(run.out, shown ? Header(path, test.line_ends) + test.hunks : "");
    // --diff only previews, so the input bytes must come back exactly as written.
    EXPECT_EQ(ReadBytes(path), test.input);
  }
  // Standard input, read once, is diffed too.
  const CliRun piped = RunWith({"-q", "--diff", "-p", "0", "-t", "d", "-"}, {}, "a\nd\n");
  EXPECT_EQ(piped.out, Header("-", "") + "@@ -1,2 +1 @@\n a\n-d\n");
}

// Under "auto" each file is shown as the run read it, even where an ASCII condition finds
// the same in either reading.
TEST(DiffTest, ShowsEachFileInTheCodePageItWasReadIn) {
  // The value is copied before setenv, since setenv may invalidate the pointer returned by getenv.
  const char* const old_locale = getenv("LC_ALL");
  const std::optional<std::string> saved =
      old_locale == nullptr ? std::nullopt : std::optional<std::string>(old_locale);
  // Fixing LC_ALL keeps the environment's locale out of how the run reads legacy.txt.
  setenv("LC_ALL", "C", 1);
  TempFolder temp;
  // legacy.txt holds a byte that is not valid UTF-8, while utf8.txt holds the same text in UTF-8
  // behind a leading mark.
  const std::string legacy = temp.Write("legacy.txt", "caf\xE9\nD\n");
  const std::string utf8 = temp.Write("utf8.txt",
                                      "\xEF\xBB\xBF"
                                      "caf\xC3\xA9\nD\n");
  // "d" is plain ASCII. The second condition is the multi-byte text shown on the expected first
  // line, so it removes that line instead of the D line.
  for (const char* condition : {"d", "\xC3\xA9"}) {
    SCOPED_TRACE(condition);
    // Both files must give the same hunks, shown in UTF-8 whatever each was read as.
    const std::string hunks = std::string(condition) == "d" ? "@@ -1,2 +1 @@\n caf\xC3\xA9\n-D\n"
                                                            : "@@ -1,2 +1 @@\n-caf\xC3\xA9\n D\n";
    for (const std::string& path : {legacy, utf8}) {
      const CliRun run = RunWith({"-q", "--diff", "-p", "0", "-t", condition, path});
      EXPECT_EQ(run.out, Header(path, "") + hunks) << run.err;
    }
  }
  // EXPECT failures do not return early, so this restoration runs even when a check above fails.
  if (saved) {
    setenv("LC_ALL", saved->c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
}

TEST(DiffTest, ColoursOnlyWhenAsked) {
  TempFolder temp;
  const std::string path = temp.Write("a.txt", "a\nb\n");
  // With "-p 2 -t b", the expected hunk shows the line "b" becoming an empty line.
  const Args args = {"-q", "--diff", "-p", "2", "-t", "b", "--line-ends", "keep", path};
  const std::string plain = Header(path, "") + "@@ -1,2 +1,2 @@\n a\n-b\n+\n";
  // Under "always", header lines, the hunk header, removals and additions are each wrapped in
  // escape sequences, while the context line " a" stays plain.
  EXPECT_EQ(RunWith(Concat(args, {"--color", "always"})).out,
            "\x1b[1m--- a/" + path + "\x1b[m\n\x1b[1m+++ b/" + path +
                "\x1b[m\n\x1b[36m@@ -1,2 +1,2 @@\x1b[m\n a\n\x1b[31m-b\x1b[m\n\x1b[32m+\x1b[m\n");
  // Not a terminal.
  EXPECT_EQ(RunWith(Concat(args, {"--color", "auto"})).out, plain);
  EXPECT_EQ(RunWith(Concat(args, {"--color", "never"})).out, plain);
  // An unknown --color value is a usage error. Only the start of standard error is compared,
  // because more text may follow.
  const CliRun bad = RunWith(Concat(args, {"--color", "sometimes"}));
  EXPECT_EQ(bad.status, kExitUsage);
  EXPECT_EQ(bad.err.rfind("quendry-cli: --color: 'sometimes' is not auto, always or never\n", 0),
            0u);
}

TEST(DiffTest, PreviewsAnyPlacementWritingNothingAndFailsAsTheRunWould) {
  TempFolder temp;
  const std::string out = temp.MakeFolder("out");
  const std::string changed = temp.Write("changed.txt", "a\nDEBUG\n");
  // NUL bytes make this file binary, so it fails while the other files still go on.
  const std::string binary = temp.Write("binary.txt", std::string("\1\2\3\0\0\0\4\5\6\0\7", 11));
  const std::string missing = temp.Path("missing.txt");
  const std::string expected = Header(changed, "") + "@@ -1,2 +1 @@\n a\n-DEBUG\n";
  // Each placement runs at one and three jobs; the output must match across job counts, and the
  // failures must appear in operand order.
  for (const Args& placement : {Args{}, Args{"-i"}, Args{"-o", out}}) {
    for (const std::string jobs : {"1", "3"}) {
      SCOPED_TRACE(std::to_string(placement.size()) + " " + jobs);
      const CliRun run = RunWith(Concat(
          {"--diff", "-j", jobs, "-p", "0", "-t", "debug", binary, changed, missing}, placement));
      // One failing file is enough to give kExitSomeFileFailed, even when only a preview is shown.
      EXPECT_EQ(run.status, kExitSomeFileFailed);
      EXPECT_EQ(run.out, expected);
      // The summary comes with a placement only: standard error is no terminal here.
      const std::string failures = "quendry-cli: " + binary +
                                   ": Binary file: not processed\n"
                                   "quendry-cli: " +
                                   missing + ": No such file or directory\n";
      // The summary counts changed.txt as written, although the checks below find nothing written.
      const std::string summary =
          placement.empty() ? "" : "quendry-cli: 3 files: 1 written, 0 empty, 2 failed; ";
      // Only the leading part is compared, since the summary goes on with further counts.
      EXPECT_EQ(run.err.substr(0, failures.size() + summary.size()), failures + summary);
      if (placement.empty()) {
        EXPECT_EQ(run.err, failures);
      }
      EXPECT_EQ(ReadBytes(changed), "a\nDEBUG\n");
      EXPECT_TRUE(Snapshot(out).empty());
    }
  }
}

// 100000 number lines each followed by a DEBUG line, plus "end", give one hunk. The old side has 2
// × 100000 + 1 = 200001 lines and the new side keeps 100000 + 1 = 100001.
TEST(DiffTest, LongRunsOfChangesStayWhole) {
  // Far more hunk text than is held in memory.
  TempFolder temp;
  std::string input;
  std::string hunk = "@@ -1,200001 +1,100001 @@\n";
  for (int i = 0; i < 100000; ++i) {
    const std::string number = std::to_string(i);
    input += number + "\nDEBUG " + number + "\n";
    hunk += " " + number + "\n-DEBUG " + number + "\n";
  }
  input += "end\n";
  hunk += " end\n";
  const std::string path = temp.Write("long.txt", input);
  const CliRun run =
      RunWith({"-q", "--diff", "-p", "0", "-t", "debug", "--line-ends", "keep", path});
  EXPECT_EQ(run.out, Header(path, "") + hunk);
}

TEST(DiffTest, LinesLongerThanMemoryHoldsAreComparedAndShownWhole) {
  TempFolder temp;
  // Each long line is 3 × 1048576 + 7 = 3145735 bytes.
  const std::string line(3 * (std::size_t{1} << 20) + 7, 'a');
  // There are five lines: "short", the long line ended by CRLF, the long line plus "x", the long
  // line again, and "end" with no line end.
  const std::string path =
      temp.Write("long.txt", "short\n" + line + "\r\n" + line + "x\n" + line + "\nend");
  // The CRLF of the second line shows as a plain LF in the context line, as the expected text
  // gives it.
  const std::string before = " short\n " + line + "\n-" + line + "x\n";
  const std::string after = " " + line + "\n end\n\\ No newline at end of file\n";
  const Args args = {"-q", "--diff", "-t", "x", "--line-ends", "keep", path};
  // Under -p 2 the "x" line is replaced by a copy of the long line, so the hunk goes from 5 lines
  // to 5. Under -p 0 it is removed, so the hunk goes from 5 to 4.
  EXPECT_EQ(RunWith(Concat(args, {"-p", "2"})).out,
            Header(path, "") + "@@ -1,5 +1,5 @@\n" + before + "+" + line + "\n" + after);
  EXPECT_EQ(RunWith(Concat(args, {"-p", "0"})).out,
            Header(path, "") + "@@ -1,5 +1,4 @@\n" + before + after);
}

// The bytes this process has read so far by any means, or none where the system does not
// say.
std::optional<std::uint64_t> BytesReadSoFar() {
  // The file is parsed as "key: value" pairs. If it cannot be opened, the loop never runs and the
  // result is nullopt.
  std::ifstream io("/proc/self/io");
  std::string key;
  std::uint64_t value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return std::nullopt;
}

TEST(DiffTest, ReadsEachInputOnce) {
  // windows-1252 text whose one byte that is not UTF-8 comes last, so its reading is known
  // only at its end: the run reads it through twice, and the diff reads it a third time.
  // Only the result read back from its temporary file may add to the one reading here.
  TempFolder temp;
  std::string input;
  while (input.size() < (std::size_t{1} << 20)) input += "plain line of text\n";
  input += "caf\xE9 DEBUG\n";
  const std::string path = temp.Write("late.txt", input);
  const std::optional<std::uint64_t> before = BytesReadSoFar();
  if (!before) GTEST_SKIP() << "the system does not count the bytes a process reads";
  const CliRun run = RunWith({"-q", "--diff", "-j", "1", "-p", "0", "-t", "debug", path});
  const std::uint64_t read = *BytesReadSoFar() - *before;
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("-caf\xC3\xA9 DEBUG\n"), std::string::npos);
  // The result is the input minus the 11-byte DEBUG line.
  const std::uint64_t result_size = input.size() - std::string("caf\xE9 DEBUG\n").size();
  // The bound allows one reading of the input, one of the result, and 64 KiB for anything else the
  // process reads.
  EXPECT_LT(read, input.size() + result_size + (std::uint64_t{64} << 10));
}

}  // namespace
}  // namespace quendry
