/*
 * Runs the command-line program end to end through RunWith, which returns its exit status,
 * standard output and standard error. Results are checked with Snapshot of an output folder and
 * ReadBytes of single files. RunCliTest gives each test an empty out folder and two inputs, one
 * with LF and one with CR LF line ends. The tests cover usage errors, encodings and line ends from
 * options and the environment, standard input and output, single file failures, refusal to
 * overwrite other inputs, dry runs, folder walks, stopping, and equal results at every job count.
 * Environment variables are set around single runs and unset right after.
 */
#include "cli/run_cli.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <stop_token>
#include <string>
#include <vector>

#include "tests/cli/cli_run.h"
#include "tests/support/temp_folder.h"

namespace quendry {
namespace {

class RunCliTest : public ::testing::Test {
 protected:
  // a.xml has LF ends and one Overlay line; b.xml has CR LF ends and one overlay line. So -p 0 -t
  // overlay removes exactly one line from each.
  void SetUp() override {
    out_ = temp_.MakeFolder("out");
    a_ = temp_.Write("in/a.xml", "<a>\nOverlay one\n<b/>\n</a>\n");
    b_ = temp_.Write("in/b.xml", "<x>\r\n<overlay/>\r\n</x>\r\n");
  }

  TempFolder temp_;
  std::string out_;
  std::string a_;
  std::string b_;
};

TEST_F(RunCliTest, UsageErrorsExitWithTwoAndWriteNothing) {
  // An existing file given as -o must be refused just like a missing folder.
  const std::string file_as_folder = a_;
  struct Row {
    Args args;
    std::string message;
  };
  // Each row must fail before any file is processed. The message follows the program's prefix and
  // is followed by the help hint, and nothing goes to standard output or to out.
  const Row rows[] = {
      {{"-o", temp_.Path("missing"), "-p", "0", "-t", "x", a_},
       "-o: '" + temp_.Path("missing") + "' is not an existing folder"},
      {{"-o", file_as_folder, "-p", "0", "-t", "x", b_},
       "-o: '" + file_as_folder + "' is not an existing folder"},
      {{"-o", "", "-p", "0", "-t", "x", a_}, "-o: '' is not an existing folder"},
      {{"-o", out_, "-p", "seven", "-t", "x", a_},
       "-p: unknown operation 'seven' (use 0 to 6 or one of remove-lines-containing, "
       "remove-lines-not-containing, remove-text, keep-text, remove-line-number, "
       "remove-blank-lines, replace-text)"},
      {{"-o", out_, "-p", "1", a_},
       "-t: a non-empty condition text is required for remove-lines-not-containing"},
      {{"-o", out_, "-p", "4", "-n", "x", a_}, "-n: 'x' is not a number"},
      {{"-o", out_, "-p", "4", "-n", "40000", a_},
       "-n: '40000' is outside the line number range -32768 to 32767"},
      {{"-o", out_, "-p", "0", "-t", "x", "--frobnicate", a_},
       "The following argument was not expected: --frobnicate"},
      {{}, "--operation is required"},
      {{"-o", out_, "-p", "5", a_, "-"}, "-: standard input needs standard output (no -o or -i)"},
      {{"-i", "-p", "5", "-"}, "-: standard input needs standard output (no -o or -i)"},
      {{"-i", "-p", "5"}, "PATH is required"},
      {{"-p", "5", "--files-from", "-", "-"},
       "-: standard input cannot be both the --files-from list and an input"},
      {{"-p", "5", "-", a_, "-"}, "-: standard input can be given only once"},
  };
  for (const Row& row : rows) {
    const CliRun run = RunWith(row.args);
    EXPECT_EQ(run.status, kExitUsage) << row.message;
    EXPECT_EQ(run.err,
              "quendry-cli: " + row.message + "\nTry 'quendry-cli --help' for more information.\n");
    EXPECT_EQ(run.out, "");
  }
  EXPECT_TRUE(Snapshot(out_).empty());
}

TEST_F(RunCliTest, UnsupportedEncodingIsRefusedByName) {
  // ICU would take what follows a comma as options and pass over a space; EBCDIC has its
  // line ends and letters elsewhere.
  for (const std::string name : {"shift_jis", "no-such-encoding", "windows-1252,utf-8",
                                 "windows-1252 ", " utf-8", "ibm-1047", "ibm-037"}) {
    SCOPED_TRACE(name);
    const CliRun run = RunWith({"-o", out_, "-p", "0", "-t", "x", "--encoding", name, a_});
    EXPECT_EQ(run.status, kExitUsage);
    EXPECT_EQ(run.err.rfind("quendry-cli: --encoding: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(name), std::string::npos) << run.err;
  }
  // A name from QUENDRY_ENCODING is checked the same way when no --encoding is given. It is unset
  // right after so that later runs do not see it.
  setenv("QUENDRY_ENCODING", "shift_jis", 1);
  const CliRun from_environment = RunWith({"-o", out_, "-p", "0", "-t", "x", a_});
  unsetenv("QUENDRY_ENCODING");
  EXPECT_EQ(from_environment.status, kExitUsage);
  EXPECT_NE(from_environment.err.find("shift_jis"), std::string::npos) << from_environment.err;
  EXPECT_TRUE(Snapshot(out_).empty());
  // Names are case-blind, and code pages that differ from ASCII only in control characters
  // (the DOS ones) are ASCII supersets all the same.
  for (const std::string name : {"AUTO", "Utf-8", "WINDOWS-1252", "ibm-437", "iso-8859-15"}) {
    const CliRun run = RunWith({"-q", "-o", out_, "-p", "0", "-t", "x", "--encoding", name, a_});
    EXPECT_EQ(run.status, kExitDone) << name << ": " << run.err;
  }
}

TEST_F(RunCliTest, LineEndsOptionThenEnvironment) {
  // c.xml mixes a CR LF end with an LF end and has no end on its last line, so each mode shows how
  // it treats all three cases.
  const std::string no_end = temp_.Write("in/c.xml", "<c>\r\noverlay\n</c>");
  const Args list = {"-p", "0", "-t", "overlay", a_, b_, no_end};
  // keep leaves each kept line's own end and adds none after the last line. lf and crlf rewrite
  // every end and add one to a last line that lacks it.
  const std::map<std::string, std::map<std::string, std::string>> expected = {
      {"keep",
       {{"a.xml", "<a>\n<b/>\n</a>\n"}, {"b.xml", "<x>\r\n</x>\r\n"}, {"c.xml", "<c>\r\n</c>"}}},
      {"lf", {{"a.xml", "<a>\n<b/>\n</a>\n"}, {"b.xml", "<x>\n</x>\n"}, {"c.xml", "<c>\n</c>\n"}}},
      {"crlf",
       {{"a.xml", "<a>\r\n<b/>\r\n</a>\r\n"},
        {"b.xml", "<x>\r\n</x>\r\n"},
        {"c.xml", "<c>\r\n</c>\r\n"}}},
  };
  // Each mode runs once as an option and once from QUENDRY_LINE_ENDS against the same expected
  // files. Then out is emptied, so a stale result cannot pass the next mode.
  for (const auto& [mode, files] : expected) {
    EXPECT_EQ(RunWith(Concat({"-q", "-o", out_, "--line-ends", mode}, list)).status, kExitDone);
    EXPECT_EQ(Snapshot(out_), files) << mode;
    setenv("QUENDRY_LINE_ENDS", mode.c_str(), 1);
    EXPECT_EQ(RunWith(Concat({"-q", "-o", out_}, list)).status, kExitDone);
    unsetenv("QUENDRY_LINE_ENDS");
    EXPECT_EQ(Snapshot(out_), files) << mode;
    std::filesystem::remove_all(out_);
    std::filesystem::create_directory(out_);
  }

  // An unknown value is reported under its option, and a bad value from the environment under the
  // variable's name.
  const CliRun refused = RunWith(Concat({"-o", out_, "--line-ends", "unix"}, list));
  EXPECT_EQ(refused.status, kExitUsage);
  EXPECT_EQ(refused.err.rfind("quendry-cli: --line-ends: unknown line ends \"unix\"", 0), 0u)
      << refused.err;
  setenv("QUENDRY_LINE_ENDS", "dos", 1);
  const CliRun from_environment = RunWith(Concat({"-o", out_}, list));
  unsetenv("QUENDRY_LINE_ENDS");
  EXPECT_EQ(from_environment.status, kExitUsage);
  EXPECT_EQ(from_environment.err.rfind("quendry-cli: QUENDRY_LINE_ENDS: ", 0), 0u)
      << from_environment.err;
  EXPECT_TRUE(Snapshot(out_).empty());
}

// Unset, each kept line keeps its own end, so a file that only loses lines keeps every other
// byte; CR LF from the option or the environment, the option first.
TEST(DefaultLineEndsTest, FileThatOnlyLosesLinesKeepsEveryOtherByteUnlessCrLfIsAsked) {
  struct Case {
    const char* name;
    std::string input;
    Args operation;
    std::string kept;
    std::string crlf;
  };
  const Args drop = {"-p", "0", "-t", "drop"};
  // kept is the expected output with line ends left alone, and crlf the output when CR LF is asked
  // for. In the mixed case, drop goes with its LF and the others keep their own ends; under crlf
  // every end becomes CR LF. Empty input gives one CR LF under crlf, and a lone CR inside a line
  // is never touched.
  const std::vector<Case> cases = {
      {"lf", "a\nDROP 1\nb\n", drop, "a\nb\n", "a\r\nb\r\n"},
      {"crlf", "a\r\ndrop\r\nb\r\n", drop, "a\r\nb\r\n", "a\r\nb\r\n"},
      {"mixed", "a\r\ndrop\nb\nc\r\n", drop, "a\r\nb\nc\r\n", "a\r\nb\r\nc\r\n"},
      {"no-final-end", "a\r\ndrop\nb", drop, "a\r\nb", "a\r\nb\r\n"},
      {"last-line-dropped", "a\nb\r\ndrop", drop, "a\nb\r\n", "a\r\nb\r\n"},
      {"lone-cr-in-a-line", "a\rb\ndrop\n", drop, "a\rb\n", "a\rb\r\n"},
      {"empty", "", drop, "", "\r\n"},
      {"blank-lines", "\r\na\n\n\r\nb", {"-p", "5"}, "a\nb", "a\r\nb\r\n"},
      {"line-number", "a\r\nb\nc", {"-p", "4", "-n", "2"}, "a\r\nc", "a\r\nc\r\n"},
      {"utf16",
       std::string("\xFF\xFE"
                   "a\0\r\0\n\0d\0r\0o\0p\0\n\0b\0",
                   20),
       drop,
       std::string("\xFF\xFE"
                   "a\0\r\0\n\0b\0",
                   10),
       std::string("\xFF\xFE"
                   "a\0\r\0\n\0b\0\r\0\n\0",
                   14)},
  };
  struct Setting {
    const char* name;
    Args option;
    const char* environment;  // or none
    bool crlf;
  };
  // The last setting puts keep in the environment but passes --line-ends crlf, and crlf must win.
  const Setting settings[] = {
      {"unset", {}, nullptr, false},
      {"option", {"--line-ends", "crlf"}, nullptr, true},
      {"environment", {}, "crlf", true},
      {"option before environment", {"--line-ends", "crlf"}, "keep", true},
  };
  for (const Setting& setting : settings) {
    for (const Case& test : cases) {
      SCOPED_TRACE(std::string(setting.name) + ", " + test.name);
      const std::string& expected = setting.crlf ? test.crlf : test.kept;
      TempFolder temp;
      const std::string out = temp.MakeFolder("out");
      const std::string input = temp.Write("in/file.txt", test.input);
      const std::string in_place = temp.Write("in-place/file.txt", test.input);
      // The variable is set before the four runs and unset after them, so every way of writing
      // sees the same setting.
      if (setting.environment != nullptr) setenv("QUENDRY_LINE_ENDS", setting.environment, 1);
      const Args args = Concat(Concat({"-q"}, setting.option), test.operation);
      // The same operation runs four ways: into a folder, to standard output, from standard input,
      // and in place with -i. All must give the same bytes.
      const CliRun to_folder = RunWith(Concat(args, {"-o", out, input}));
      const CliRun to_output = RunWith(Concat(args, {input}));
      const CliRun from_input = RunWith(Concat(args, {"-"}), {}, test.input);
      const CliRun replaced = RunWith(Concat(args, {"-i", in_place}));
      unsetenv("QUENDRY_LINE_ENDS");
      for (const CliRun* run : {&to_folder, &to_output, &from_input, &replaced}) {
        EXPECT_EQ(run->status, kExitDone) << run->err;
      }
      EXPECT_EQ(Snapshot(out), (std::map<std::string, std::string>{{"file.txt", expected}}));
      EXPECT_EQ(to_output.out, expected);
      EXPECT_EQ(from_input.out, expected);
      // In place, a file without text is left as it is.
      EXPECT_EQ(ReadBytes(in_place), test.input.empty() ? test.input : expected);
      // The input used by the folder and standard output runs is never changed.
      EXPECT_EQ(ReadBytes(input), test.input);
    }
  }
}

TEST_F(RunCliTest, WithoutAnOutputFolderResultsGoToStandardOutputInListOrder) {
  // Every line of c.xml is removed, so it adds nothing to standard output.
  const std::string emptied = temp_.Write("in/c.xml", "overlay only\n");
  const std::string input = "from a pipe\r\nOVERLAY\nlast";
  const CliRun run =
      RunWith({"-p", "0", "-t", "overlay", "--line-ends", "keep", a_, emptied, "-", b_}, {}, input);
  EXPECT_EQ(run.status, kExitDone) << run.err;
  EXPECT_EQ(run.out,
            "<a>\n<b/>\n</a>\n"
            "from a pipe\r\nlast"
            "<x>\r\n</x>\r\n");
  // Standard error is no terminal here: no summary after results on standard output.
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ReadBytes(a_), "<a>\nOverlay one\n<b/>\n</a>\n");
  EXPECT_TRUE(Snapshot(out_).empty());
}

TEST_F(RunCliTest, WithoutPathStandardInputIsTheInput) {
  // With no PATH, standard input is read and named - in the --stats line. 9 bytes read is the
  // whole text, and 3 written is a, an LF and b with no end.
  const CliRun run =
      RunWith({"-p", "0", "-t", "noise", "--line-ends", "keep", "--stats"}, {}, "a\nnoise\nb");
  EXPECT_EQ(run.status, kExitDone);
  EXPECT_EQ(run.out, "a\nb");
  EXPECT_EQ(run.err,
            "quendry-cli: -: 3 lines read, 1 removed, 0 changed; 9 bytes read, 3 bytes written\n");
}

TEST_F(RunCliTest, StandardInputIsReadAsAFileIs) {
  // Valid UTF-8 through the first 256 KiB: streamed, it stays UTF-8 (the legacy bytes
  // match nothing); read whole after another file, the second look reads it as
  // windows-1252.
  const std::string late_legacy = std::string(300000, 'x') + "\nGr\xDC\xDF\n\xFC\n";
  const CliRun streamed =
      RunWith({"-q", "-p", "0", "-t", "ü", "--line-ends", "keep", "-"}, {}, late_legacy);
  EXPECT_EQ(streamed.status, kExitDone) << streamed.err;
  EXPECT_TRUE(streamed.out == late_legacy) << streamed.out.size() << " bytes";
  const std::string empty = temp_.Write("in/empty.txt", "");
  // With the empty file listed first, - is read whole as windows-1252, so the ü condition removes
  // both lines after the run of x.
  const CliRun legacy =
      RunWith({"-q", "-p", "0", "-t", "ü", "--line-ends", "keep", empty, "-"}, {}, late_legacy);
  EXPECT_EQ(legacy.status, kExitDone) << legacy.err;
  EXPECT_TRUE(legacy.out == std::string(300000, 'x') + "\n") << legacy.out.size() << " bytes";

  // This input is refused as a binary file and nothing is written. With --binary, -p 5 treats the
  // bytes as text: the NUL stays inside its line and the blank line goes.
  const CliRun binary = RunWith({"-q", "-p", "5", "-"}, {}, std::string("PK\x03\x04\0\0\0\0\n", 9));
  EXPECT_EQ(binary.status, kExitSomeFileFailed);
  EXPECT_EQ(binary.out, "");
  EXPECT_EQ(binary.err, "quendry-cli: -: Binary file: not processed\n");
  const CliRun as_text =
      RunWith({"-q", "--binary", "-p", "5", "-"}, {}, std::string("a\0b\n\n", 5));
  EXPECT_EQ(as_text.out, std::string("a\0b\n", 4));

  // UTF-16 from standard input keeps its byte order mark. -p 1 keeps only the b line, with case
  // ignored, and --line-ends lf turns its CR LF into LF.
  const CliRun utf16 = RunWith({"-q", "-p", "1", "-t", "B", "--line-ends", "lf", "-"}, {},
                               std::string("\xFF\xFE"
                                           "a\0\r\0\n\0b\0\r\0\n\0",
                                           14));
  EXPECT_EQ(utf16.out, std::string("\xFF\xFE"
                                   "b\0\n\0",
                                   6));
}

TEST_F(RunCliTest, StandardOutputIsTheSameAtEveryJobCount) {
  // Standard input comes first in the list and holds 100000 blank lines. -p 0 with OVERLAY keeps
  // them, so the output starts with them.
  Args list = {"-"};
  std::string expected;
  expected.append(100000, '\n');
  for (int i = 0; i < 40; ++i) {
    std::string content;
    // File i has 50 × (i mod 7) overlay lines, all of which go, plus a kept line when i is a
    // multiple of 3.
    for (int line = 0; line < 50 * (i % 7); ++line) content += std::to_string(i) + " overlay\n";
    if (i % 3 == 0) {
      content += "kept " + std::to_string(i) + "\n";
      expected += "kept " + std::to_string(i) + "\n";
    }
    // An empty file adds nothing: its one line has no end.
    list.push_back(temp_.Write("many/" + std::to_string(i) + ".txt", content));
    // Missing paths follow files 4, 13, 22 and 31, and their failures must appear in that order at
    // every job count.
    if (i % 9 == 4) list.push_back(temp_.Path("missing" + std::to_string(i)));
  }
  const std::string input(100000, '\n');
  for (const std::string jobs : {"1", "2", "3", "8"}) {
    const CliRun run =
        RunWith(Concat({"-q", "-j", jobs, "-p", "0", "-t", "OVERLAY"}, list), {}, input);
    EXPECT_EQ(run.status, kExitSomeFileFailed);
    EXPECT_TRUE(run.out == expected) << jobs << ": " << run.out.size() << " bytes";
    EXPECT_EQ(run.err, "quendry-cli: " + temp_.Path("missing4") +
                           ": No such file or directory\nquendry-cli: " + temp_.Path("missing13") +
                           ": No such file or directory\nquendry-cli: " + temp_.Path("missing22") +
                           ": No such file or directory\nquendry-cli: " + temp_.Path("missing31") +
                           ": No such file or directory\n")
        << jobs;
  }
}

TEST_F(RunCliTest, FailedFileIsReportedAndTheOthersAreWritten) {
  const std::string missing = temp_.Path("in/missing.xml");
  const CliRun run = RunWith(
      {"-o", out_, "-p", "remove-lines-containing", "-t", "OVERLAY", "-j", "1", a_, missing, b_});
  EXPECT_EQ(run.status, kExitSomeFileFailed);
  EXPECT_EQ(run.out, "");
  const std::string failure = "quendry-cli: " + missing + ": No such file or directory\n";
  ASSERT_EQ(run.err.substr(0, failure.size()), failure);
  // rfind from the offset returning that same offset shows the summary starts right after the
  // failure message.
  EXPECT_EQ(run.err.rfind("quendry-cli: 3 files: 2 written, 0 empty, 1 failed; ", failure.size()),
            failure.size())
      << run.err;
  EXPECT_EQ(Snapshot(out_), (std::map<std::string, std::string>{
                                {"a.xml", "<a>\n<b/>\n</a>\n"},
                                {"b.xml", "<x>\r\n</x>\r\n"},
                            }));
}

TEST_F(RunCliTest, FailedWriteNamesTheOutputFile) {
  // A folder takes the result's place, so the error names out/a.xml rather than the input.
  std::filesystem::create_directory(out_ + "/a.xml");  // a folder where the result should go
  const CliRun run = RunWith({"-o", out_, "-p", "5", a_});
  EXPECT_EQ(run.status, kExitSomeFileFailed);
  EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1),
            "quendry-cli: " + out_ + "/a.xml: Is a directory\n");
  EXPECT_NE(run.err.find("quendry-cli: 1 file: 0 written, 0 empty, 1 failed; "), std::string::npos)
      << run.err;
}

TEST_F(RunCliTest, QuietRunPrintsNothingWhenAllIsDone) {
  // The trailing slash of -o must still give plain out/a.xml and out/b.xml.
  const CliRun run = RunWith({"-q", "-o", out_ + "/", "-p", "5", a_, b_});
  EXPECT_EQ(run.status, kExitDone);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(Snapshot(out_).size(), 2u);
}

TEST_F(RunCliTest, LaterEntryWithTheSameNameWinsUnlessItKeepsNoLine) {
  const std::string second = temp_.Write("other/a.xml", "first\nsecond\n");
  const std::string emptied = temp_.Write("third/a.xml", "only overlay\n");
  // All three inputs go to out/a.xml, and later entries win. emptied keeps no line, so it counts
  // as empty and leaves the result of second in place.
  const CliRun run = RunWith({"-o", out_, "-p", "0", "-t", "overlay", a_, second, emptied});
  EXPECT_EQ(run.status, kExitDone);
  EXPECT_EQ(run.err.rfind("quendry-cli: 3 files: 2 written, 1 empty, 0 failed; ", 0), 0u)
      << run.err;
  EXPECT_EQ(Snapshot(out_), (std::map<std::string, std::string>{{"a.xml", "first\nsecond\n"}}));
}

TEST_F(RunCliTest, InputInTheOutputFolderIsReplacedByItsResult) {
  // " 1.5 " rounds to line 2.
  const CliRun run = RunWith({"-q", "-o", temp_.Path("in"), "-p", "4", "-n", " 1.5 ", a_});
  EXPECT_EQ(run.status, kExitDone);
  EXPECT_EQ(ReadBytes(a_), "<a>\n<b/>\n</a>\n");
}

TEST_F(RunCliTest, InPlaceAFileThatKeepsNoLineIsEmptied) {
  const std::string secrets = temp_.Write("t/only-secrets.txt", "password=1\nPassword: 2\n");
  // The input sits in the output folder, so its own result replaces it. A result with no line is
  // then written as an empty file and counted as written, not as empty.
  const CliRun run = RunWith({"-o", temp_.Path("t"), "-p", "0", "-t", "password", secrets});
  EXPECT_EQ(run.status, kExitDone);
  EXPECT_EQ(run.err.rfind("quendry-cli: 1 file: 1 written, 0 empty, 0 failed; ", 0), 0u) << run.err;
  EXPECT_EQ(ReadBytes(secrets), "");
}

TEST_F(RunCliTest, AnotherInputIsNeverReplacedByAResult) {
  const std::string top = temp_.Write("tree/readme.txt", "top\nzzz\n");
  const std::string sub = temp_.Write("tree/sub/readme.txt", "sub\nzzz\n");
  const std::string tree = temp_.Path("tree");
  // The result of sub/readme.txt would land on tree/readme.txt, the top input, so it is refused.
  // The top file may still be replaced by its own result.
  const std::string refused = "quendry-cli: " + sub + ": Not written: the result of " + sub +
                              " would replace " + tree +
                              "/readme.txt, another input of this run.\n";
  for (const std::string jobs : {"1", "2"}) {
    SCOPED_TRACE(jobs);
    // The walk lists the top file first: it takes its own result only.
    CliRun run = RunWith({"-q", "-j", jobs, "-o", tree, "-p", "0", "-t", "zzz", tree});
    EXPECT_EQ(run.status, kExitSomeFileFailed);
    EXPECT_EQ(run.err, refused);
    EXPECT_EQ(ReadBytes(top), "top\n");
    EXPECT_EQ(ReadBytes(sub), "sub\nzzz\n");
    // Listed the other way round, or twice.
    run = RunWith({"-q", "-j", jobs, "-o", tree, "-p", "0", "-t", "zzz", sub, top, top});
    EXPECT_EQ(run.status, kExitSomeFileFailed);
    EXPECT_EQ(run.err, refused);
    EXPECT_EQ(ReadBytes(top), "top\n");
  }
}

TEST_F(RunCliTest, TargetThatIsAnotherInputUnderAnotherNameIsRefused) {
  // out/a.xml is b.xml under a second name; out/b.xml a link to a.xml.
  std::filesystem::create_hard_link(b_, out_ + "/a.xml");
  std::filesystem::create_symlink(a_, out_ + "/b.xml");
  // Each target is the other input, reached through a hard link or a symbolic link. So neither
  // result is written, and both inputs keep their bytes.
  const CliRun run = RunWith({"-q", "-o", out_, "-p", "5", a_, b_});
  EXPECT_EQ(run.status, kExitSomeFileFailed);
  EXPECT_EQ(run.err, "quendry-cli: " + a_ + ": Not written: the result of " + a_ +
                         " would replace " + out_ + "/a.xml, another input of this run.\n" +
                         "quendry-cli: " + b_ + ": Not written: the result of " + b_ +
                         " would replace " + out_ + "/b.xml, another input of this run.\n");
  EXPECT_EQ(ReadBytes(a_), "<a>\nOverlay one\n<b/>\n</a>\n");
  EXPECT_EQ(ReadBytes(b_), "<x>\r\n<overlay/>\r\n</x>\r\n");
}

TEST_F(RunCliTest, OutputFolderInsideTheTreeGivesTheSameFilesAtEveryJobCount) {
  std::map<std::string, std::string> expected;
  // The 200 files, split between tree and tree/sub, share no name, so every result lands in
  // tree/out, which lies inside the walked tree.
  for (int i = 0; i < 200; ++i) {
    const std::string name = 'f' + std::to_string(i) + ".txt";
    const std::string folder = i % 2 == 0 ? "tree/" : "tree/sub/";
    temp_.Write(folder + name, "one\ntwo\nthree\n");
    expected[name] = "two\nthree\n";
  }
  const std::string tree = temp_.Path("tree");
  // Each run starts with an empty tree/out. The 200 written count shows that results written there
  // during the walk are never taken as inputs, at any job count.
  for (const std::string jobs : {"1", "2", "4", "1"}) {
    SCOPED_TRACE(jobs);
    std::filesystem::remove_all(tree + "/out");
    temp_.MakeFolder("tree/out");
    const CliRun run = RunWith({"-j", jobs, "-o", tree + "/out", "-p", "4", "-n", "1", tree});
    EXPECT_EQ(run.status, kExitDone);
    EXPECT_EQ(run.err.rfind("quendry-cli: 200 files: 200 written, ", 0), 0u) << run.err;
    EXPECT_EQ(Snapshot(tree + "/out"), expected);
  }
}

TEST_F(RunCliTest, NamesWithControlCharactersAreQuotedInEveryMessage) {
  const std::string folder = temp_.Path("in");
  // One path has a newline that imitates a message of the program, and the other a terminal escape
  // sequence. Neither file exists.
  const std::string newline = folder + "/a\nquendry-cli: fake.xml: done";
  const std::string escape = folder + "/\x1b]0;title\x07.xml";
  const CliRun run = RunWith({"-q", "-o", out_, "-p", "5", newline, escape, a_});
  EXPECT_EQ(run.status, kExitSomeFileFailed);
  // Control characters are shown in $'...' shell quoting as \n, \033 and \a, so neither name can
  // add a line or an escape to the output.
  EXPECT_EQ(run.err, "quendry-cli: '" + folder +
                         "/a'$'\\n''quendry-cli: fake.xml: done': No such file or directory\n"
                         "quendry-cli: '" +
                         folder + "/'$'\\033'']0;title'$'\\a''.xml': No such file or directory\n");

  // The same quoting applies to the -o value in a usage error.
  const CliRun output = RunWith({"-o", out_ + "/x\ny", "-p", "5", a_});
  EXPECT_EQ(output.status, kExitUsage);
  EXPECT_EQ(output.err.substr(0, output.err.find('\n', output.err.find("folder"))),
            "quendry-cli: -o: '" + out_ + "/x'$'\\n''y' is not an existing folder");
}

TEST_F(RunCliTest, DryRunWithNullEndsEachPathWithNul) {
  // This path holds a newline, so only NUL ends from -0 keep the listed entries apart.
  const std::string odd = temp_.Write("in/two\nlines.xml", "x\n");
  const CliRun run = RunWith({"--dry-run", "-0", "-o", out_, "-p", "5", a_, odd});
  EXPECT_EQ(run.status, kExitDone);
  EXPECT_EQ(run.out, a_ + '\0' + odd + '\0');
  // --null is the long name of -0.
  EXPECT_EQ(RunWith({"--dry-run", "--null", "-o", out_, "-p", "5", a_}).out, a_ + '\0');
}

TEST_F(RunCliTest, StoppedRunStartsNoFileAndSumsNothingUp) {
  std::stop_source stop;
  // The stop is requested before the run. For a folder argument and for files alike, no file is
  // started, yet the status reports a failure, and no summary is printed.
  stop.request_stop();
  for (const std::string jobs : {"1", "2"}) {
    const CliRun run =
        RunWith({"-j", jobs, "-o", out_, "-p", "5", a_, b_, temp_.Path("in")}, stop.get_token());
    EXPECT_EQ(run.status, kExitSomeFileFailed);
    EXPECT_EQ(run.err, "");
  }
  EXPECT_TRUE(Snapshot(out_).empty());
}

TEST_F(RunCliTest, DryRunListsTheFilesAndWritesNothing) {
  const std::string missing = temp_.Path("in/missing.xml");
  const CliRun run = RunWith({"--dry-run", "-o", out_, "-p", "2", "-t", "x", a_, missing, b_});
  EXPECT_EQ(run.status, kExitDone);
  // A dry run lists each path as given, even a missing one, and still exits with success.
  EXPECT_EQ(run.out, a_ + "\n" + missing + "\n" + b_ + "\n");
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(Snapshot(out_).empty());
}

TEST_F(RunCliTest, FolderArgumentAddsEveryFileOfItsTreeWhateverItsName) {
  const std::string deep = temp_.Write("in/sub/deep.XML", "x\n");
  temp_.Write("in/sub/notes.txt", "x\n");
  const std::string lock = temp_.Write("in/~lock.xml", "x\n");
  temp_.Write("in/.hidden.xml", "x\n");
  const std::string folder = temp_.Path("in");

  // -e xml matches the extension regardless of case, so deep.XML is listed, and so is a name
  // starting with ~. notes.txt is not listed.
  CliRun run = RunWith({"--dry-run", "-e", "xml", "-o", out_, "-p", "5", folder});
  EXPECT_EQ(run.status, kExitDone);
  std::vector<std::string> listed;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) listed.push_back(line);
  std::sort(listed.begin(), listed.end());
  // A hidden name is left out (see --hidden).
  EXPECT_EQ(listed, (std::vector<std::string>{a_, b_, deep, lock}));

  // Without -e, a folder walk lists files of every extension.
  run = RunWith({"--dry-run", "-o", out_, "-p", "5", temp_.Path("in/sub")});
  EXPECT_NE(run.out.find("notes.txt"), std::string::npos) << run.out;
}

TEST_F(RunCliTest, HelpAndVersion) {
  const CliRun help = RunWith({"--help"});
  EXPECT_EQ(help.status, kExitDone);
  EXPECT_NE(help.out.find("--dry-run"), std::string::npos);
  EXPECT_EQ(help.err, "");
  const CliRun version = RunWith({"--version"});
  EXPECT_EQ(version.status, kExitDone);
  EXPECT_EQ(version.out, "quendry-cli 1.0.0\n");
}

// A list whose results depend on the order: same names, inputs that are earlier outputs,
// inputs replaced by their results, and failures. Removing line 2 again changes a file,
// so any reordering shows.
class ParallelRunTest : public ::testing::Test {
 protected:
  // Builds the same files in a fresh folder and runs the list there.
  static std::pair<CliRun, std::map<std::string, std::string>> RunList(const std::string& jobs) {
    TempFolder temp;
    const std::string out = temp.MakeFolder("out");
    Args list;
    // Twelve inputs share four names, so each name is written three times. After inputs 1, 4, 7
    // and 10, out/name itself is listed as an input, and missing paths follow inputs 2 and 7.
    for (int i = 0; i < 12; ++i) {
      const std::string name = "f" + std::to_string(i % 4) + ".txt";
      std::string content;
      for (int line = 0; line < 6; ++line)
        content += std::to_string(i) + "." + std::to_string(line) + "\n";
      list.push_back(temp.Write("in" + std::to_string(i) + "/" + name, content));
      if (i % 3 == 1) list.push_back(temp.Path("out/" + name));
      if (i % 5 == 2) list.push_back(temp.Path("missing" + std::to_string(i) + ".txt"));
    }
    // out/f0.txt exists before the run and is listed last, so it is an input from the start.
    temp.Write("out/f0.txt", "old0\nold1\nold2\n");
    list.push_back(temp.Path("out/f0.txt"));
    const CliRun run = RunWith(Concat({"-q", "-j", jobs, "-o", out, "-p", "4", "-n", "2"}, list));
    // Paths differ between the two folders; compare messages by file name.
    std::string messages = run.err;
    std::string::size_type at;
    // Removes every occurrence of the folder's path, so that messages from the two folders compare
    // equal.
    while ((at = messages.find(temp.Path(""))) != std::string::npos) {
      messages.erase(at, temp.Path("").size());
    }
    return {{run.status, run.out, messages}, Snapshot(out)};
  }
};

TEST_F(ParallelRunTest, TwoJobsGiveTheSameFilesAndMessagesAsOne) {
  const auto [one_run, one_files] = RunList("1");
  EXPECT_EQ(one_run.status, kExitSomeFileFailed);
  // out/f0.txt is an input from the start: no other entry may replace it.
  const auto refused = [](const std::string& input) {
    return "quendry-cli: " + input + ": Not written: the result of " + input +
           " would replace out/f0.txt, another input of this run.\n";
  };
  // in0, in4 and in8 are named f0.txt and would replace out/f0.txt, so they are refused. The
  // missing files fail in list order between them.
  EXPECT_EQ(one_run.err,
            refused("in0/f0.txt") + "quendry-cli: missing2.txt: No such file or directory\n" +
                refused("in4/f0.txt") + "quendry-cli: missing7.txt: No such file or directory\n" +
                refused("in8/f0.txt"));
  // in10/f2.txt, then out/f2.txt read back from it: lines 2 and 3 gone.
  EXPECT_EQ(one_files.at("f2.txt"), "10.0\n10.3\n10.4\n10.5\n");
  // Replaced by its own result twice.
  EXPECT_EQ(one_files.at("f0.txt"), "old0\n");
  // Five rounds at two jobs must match the single-job run in status, messages and files, since any
  // reordering would change some result.
  for (int round = 0; round < 5; ++round) {
    const auto [two_run, two_files] = RunList("2");
    EXPECT_EQ(two_run.status, one_run.status);
    EXPECT_EQ(two_run.err, one_run.err);
    EXPECT_EQ(two_files, one_files);
  }
}

}  // namespace
}  // namespace quendry
