/*
 * Checks ParseCliOptions, which takes the argument words, the locale's encoding name and a stream
 * for help and version text. It returns the parsed CliOptions, returns nothing after printing help
 * or version, or throws UsageError with the message the user sees. The tests cover each option's
 * value and defaults, the environment variables that may supply defaults, how condition texts are
 * gathered and converted, and the exact wording of every refusal.
 */
#include "cli/cli_options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <thread>

#include "cli/usage_error.h"
#include "tests/support/temp_folder.h"

namespace quendry {
namespace {

using Args = std::vector<std::string>;

// Expects a normal parse: nothing printed and options returned. A help or version result throws
// logic_error, and a UsageError passes through to the caller.
CliOptions Parse(const Args& args) {
  std::ostringstream out;
  std::optional<CliOptions> options = ParseCliOptions(args, "UTF-8", out);
  EXPECT_TRUE(out.str().empty());
  if (!options) throw std::logic_error("no options");
  return *options;
}

// Returns the usage error's message, or "accepted" when the words parse without error.
std::string UsageMessage(const Args& args) {
  try {
    Parse(args);
  } catch (const UsageError& error) {
    return error.what();
  }
  return "accepted";
}

TEST(CliOptionsTest, ReadsEveryOption) {
  const CliOptions options =
      Parse({"-o", "out", "-p", "remove-text", "-t", "Overlay", "-e", "xml", "--encoding",
             "windows-1252", "-j", "3", "--dry-run", "-q", "--binary", "a.xml", "b.xml"});
  EXPECT_EQ(options.output_folder, "out");
  EXPECT_EQ(options.operation, Operation::kRemoveText);
  EXPECT_EQ(options.conditions, (Args{"Overlay"}));
  EXPECT_EQ(options.walk.extensions, (Args{"xml"}));
  EXPECT_EQ(options.encoding, "windows-1252");
  EXPECT_EQ(options.jobs, 3u);
  EXPECT_TRUE(options.dry_run);
  EXPECT_TRUE(options.quiet);
  EXPECT_TRUE(options.binary_as_text);
  EXPECT_EQ(options.paths, (Args{"a.xml", "b.xml"}));
}

// Defaults are: links not followed, hidden files skipped, git ignore rules honoured. A leading dot
// on -e is dropped (.md becomes md), and repeated -e, --include and --exclude accumulate in the
// order given.
TEST(CliOptionsTest, WalkOptionsAndTheirDefaults) {
  CliOptions options = Parse({"-p", "5", "dir"});
  EXPECT_FALSE(options.walk.follow_links);
  EXPECT_FALSE(options.walk.hidden);
  EXPECT_TRUE(options.walk.git_ignore);
  EXPECT_FALSE(options.verbose);
  options = Parse({"-p", "5", "-L", "--hidden", "--no-ignore", "-v", "-e", ".md", "-e", "txt",
                   "--include", "*.c", "--include", "src/*.h", "--exclude", "gen", "dir"});
  EXPECT_TRUE(options.walk.follow_links);
  EXPECT_TRUE(options.walk.hidden);
  EXPECT_FALSE(options.walk.git_ignore);
  EXPECT_TRUE(options.verbose);
  EXPECT_EQ(options.walk.extensions, (Args{"md", "txt"}));
  EXPECT_EQ(options.walk.includes, (Args{"*.c", "src/*.h"}));
  EXPECT_EQ(options.walk.excludes, Args{"gen"});
  EXPECT_EQ(options.paths, Args{"dir"});
}

// -i and --stats work without -o. --files-from - reads the path list from standard input, so no
// PATH words are required, and -0 marks that list as NUL-separated.
TEST(CliOptionsTest, NewModesAndTheirDefaults) {
  CliOptions options = Parse({"-i", "-p", "5", "--stats", "a"});
  EXPECT_TRUE(options.in_place);
  EXPECT_TRUE(options.stats);
  EXPECT_EQ(options.output_folder, "");
  EXPECT_FALSE(options.files_from);
  options = Parse({"-o", "d", "--keep-tree", "-p", "5", "--files-from", "-", "-0"});
  EXPECT_TRUE(options.keep_tree);
  EXPECT_FALSE(options.in_place);
  EXPECT_FALSE(options.stats);
  EXPECT_EQ(options.files_from, "-");
  EXPECT_TRUE(options.null_terminated);
  EXPECT_TRUE(options.paths.empty());
}

TEST(CliOptionsTest, LongNamesAndDefaults) {
  unsetenv("QUENDRY_ENCODING");
  const CliOptions options =
      Parse({"--output=out", "--operation=5", "--line", "2.5", "--", "-starts-with-dash"});
  EXPECT_EQ(options.operation, Operation::kRemoveBlankLines);
  EXPECT_EQ(options.line_number, 2);
  EXPECT_EQ(options.encoding, "");
  // With no -j, jobs equals the hardware thread count, but at least 1 when that count is unknown
  // (0).
  EXPECT_EQ(options.jobs, std::max(1u, std::thread::hardware_concurrency()));
  EXPECT_FALSE(options.dry_run);
  EXPECT_FALSE(options.quiet);
  EXPECT_FALSE(options.binary_as_text);
  EXPECT_EQ(options.paths, Args{"-starts-with-dash"});
}

// The variable is not copied into the options: without --encoding the field stays empty, while an
// explicit value is kept as written.
TEST(CliOptionsTest, EncodingIsLeftToTheEnvironmentUnlessGiven) {
  setenv("QUENDRY_ENCODING", "windows-1251", 1);
  EXPECT_EQ(Parse({"-o", "out", "-p", "5", "a"}).encoding, "");
  EXPECT_EQ(Parse({"-o", "out", "-p", "5", "--encoding", "utf-8", "a"}).encoding, "utf-8");
  unsetenv("QUENDRY_ENCODING");
}

// Values are matched in any letter case, and QUENDRY_LINE_ENDS supplies the value when no
// --line-ends is given.
TEST(CliOptionsTest, LineEndsTakeAnyLetterCase) {
  EXPECT_EQ(Parse({"-p", "5", "--line-ends", "CRLF", "a"}).line_ends, LineEnds::kCrLf);
  EXPECT_EQ(Parse({"-p", "5", "--line-ends", "Lf", "a"}).line_ends, LineEnds::kLf);
  setenv("QUENDRY_LINE_ENDS", "KEEP", 1);
  EXPECT_EQ(Parse({"-p", "5", "a"}).line_ends, LineEnds::kKeep);
  unsetenv("QUENDRY_LINE_ENDS");
}

// Numbers 0 to 5 and the six names map to the same Operation values in order; -t and -n are always
// given so every operation's requirement is met.
TEST(CliOptionsTest, OperationByNumberOrName) {
  const char* names[] = {
      "remove-lines-containing", "remove-lines-not-containing", "remove-text", "keep-text",
      "remove-line-number",      "remove-blank-lines"};
  for (int i = 0; i < 6; ++i) {
    const Args by_number = {"-o", "d", "-p", std::to_string(i), "-t", "x", "-n", "1", "a"};
    const Args by_name = {"-o", "d", "-p", names[i], "-t", "x", "-n", "1", "a"};
    EXPECT_EQ(Parse(by_number).operation, static_cast<Operation>(i));
    EXPECT_EQ(Parse(by_name).operation, static_cast<Operation>(i));
  }
}

// -t always takes the next word as its text, even one that looks like an option.
TEST(CliOptionsTest, ConditionTextMayLookLikeAnOption) {
  EXPECT_EQ(Parse({"-o", "d", "-p", "0", "-t", "-->", "a"}).conditions, (Args{"-->"}));
  EXPECT_EQ(Parse({"-o", "d", "-p", "0", "-t", "-q", "a"}).conditions, (Args{"-q"}));
}

// All -t texts come first, in order, then the list file's lines. The list is split at LF with a
// trailing CR removed, blank lines are skipped, and a final CR without LF stays in the text. -s
// makes letter case matter; without it case is ignored.
TEST(CliOptionsTest, ConditionTextsFromEveryTextOptionThenTheList) {
  TempFolder temp;
  const std::string list = temp.Write("words.txt", "alpha\r\n\n\xC3\x84pfel\nlast\r");
  const CliOptions options =
      Parse({"-p", "2", "-t", "x", "--text-from", list, "-t", "y", "-s", "a"});
  EXPECT_EQ(options.conditions, (Args{"x", "y", "alpha", "\xC3\x84pfel", "last\r"}));
  EXPECT_EQ(options.letter_case, LetterCase::kMatched);
  EXPECT_EQ(Parse({"-p", "0", "--text-from", list, "a"}).letter_case, LetterCase::kIgnored);
  const std::string blank = temp.Write("blank.txt", "\n\r\n");
  // A list file with only blank lines is refused, and a missing one reports the system's error
  // text with its path.
  EXPECT_EQ(UsageMessage({"-p", "0", "--text-from", blank, "a"}),
            "--text-from: '" + blank + "': no condition text");
  EXPECT_EQ(UsageMessage({"-p", "0", "--text-from", temp.Path("missing"), "a"}),
            "--text-from: '" + temp.Path("missing") + "': No such file or directory");
  EXPECT_EQ(UsageMessage({"-p", "0", "-t", "x", "-t", "", "a"}),
            "-t: a non-empty condition text is required for remove-lines-containing");
}

TEST(CliOptionsTest, RefusesUnusableCommandLines) {
  struct Row {
    Args args;
    const char* message;
  };
  // Each row pairs a refused command line with its exact message; the line number range is -32768
  // to 32767 and jobs 1 to 256.
  const Row rows[] = {
      {{"-o", "d", "-p", "7", "-t", "x", "a"},
       "-p: unknown operation '7' (use 0 to 6 or one of remove-lines-containing, "
       "remove-lines-not-containing, remove-text, keep-text, remove-line-number, "
       "remove-blank-lines, replace-text)"},
      {{"-p", "6", "-t", "x", "a"}, "-r: a replacement text is required for replace-text"},
      {{"-p", "2", "-t", "x", "-r", "y", "a"}, "-r: only for replace-text"},
      {{"-p", "6", "-t", "x", "-r", "a\nb", "a"}, "-r: a replacement text cannot hold a line end"},
      {{"-p", "6", "-E", "(a)", "-r", "$2", "a"}, "-E: replacement: no group 2 of '(a)'"},
      {{"-p", "6", "-E", "a", "-r", "${x}", "a"}, "-E: replacement: no group named 'x' of 'a'"},
      {{"-o", "d", "-p", "0", "a"},
       "-t: a non-empty condition text is required for "
       "remove-lines-containing"},
      {{"-o", "d", "-p", "keep-text", "-t", "", "a"},
       "-t: a non-empty condition text is required for keep-text"},
      {{"-o", "d", "-p", "4", "a"}, "-n: a line number is required for remove-line-number"},
      {{"-o", "d", "-p", "4", "-n", "x", "a"}, "-n: 'x' is not a number"},
      {{"-o", "d", "-p", "4", "-n", "40000", "a"},
       "-n: '40000' is outside the line number range -32768 to 32767"},
      {{"-o", "d", "-p", "0", "-t", "x", "-j", "0", "a"}, "--jobs: Value 0 not in range 1 to 256"},
      {{"-o", "", "-p", "0", "-t", "x", "a"}, "-o: '' is not an existing folder"},
      {{"-p", "0", "-t", "x", "a", "--line-ends", "dos"},
       "--line-ends: unknown line ends \"dos\" (use crlf, lf or keep)"},
      {{"-o", "d", "-t", "x", "a"}, "--operation is required"},
      {{"-o", "d", "-p", "0", "-t", "x"}, "PATH is required"},
      {{"-i", "-o", "d", "-p", "5", "a"}, "-i: cannot be combined with -o"},
      {{"--in-place", "--keep-tree", "-p", "5", "a"}, "--keep-tree: needs -o, not -i"},
      {{"--keep-tree", "-p", "5", "a"}, "--keep-tree: needs -o"},
      {{"-o", "d", "-p", "0", "-t", "x", "--bogus", "a"},
       "The following argument was not expected: --bogus"},
      {{"-p", "5", "--encoding", "", "a"},
       "--encoding: '' is no encoding; use auto, UTF-8 or a code page name"},
      {{"-p", "5", "-e", "", "a"}, "-e: an extension cannot be empty"},
      {{"-o", "d", "-o", "e", "-p", "5", "a"}, "--output: given 2 times, but it takes one DIR"},
      {{"-p", "0", "-p", "5", "-p", "5", "a"}, "--operation: given 3 times, but it takes one OP"},
      {{"-p", "0", "-t", "\xC4pfel", "a"},
       "-t: the text is not valid in the locale's encoding (UTF-8)"},
  };
  // Any row that parsed would produce "accepted" and so fail against its message.
  for (const Row& row : rows) EXPECT_EQ(UsageMessage(row.args), row.message);
}

// The same single byte is re-encoded to its two-byte UTF-8 form when the locale is ISO-8859-1, but
// is invalid under UTF-8 and refused.
TEST(CliOptionsTest, ConditionTextIsConvertedFromTheLocaleEncoding) {
  std::ostringstream out;
  const Args args = {"-o", "d", "-p", "0", "-t", "\xC4pfel", "a"};
  EXPECT_EQ(ParseCliOptions(args, "ISO-8859-1", out)->conditions, (Args{"\xC3\x84pfel"}));
  EXPECT_THROW(ParseCliOptions(args, "UTF-8", out), UsageError);
}

// --help and --version print to the given stream and return nothing, and --version does so even
// after other options.
TEST(CliOptionsTest, HelpAndVersionPrintAndStop) {
  std::ostringstream help;
  EXPECT_FALSE(ParseCliOptions({"--help"}, "UTF-8", help).has_value());
  EXPECT_NE(help.str().find("--output"), std::string::npos);
  EXPECT_NE(help.str().find("remove-blank-lines"), std::string::npos);
  // The PATH arguments are named, not typed.
  EXPECT_NE(help.str().find("\n  PATH ...  "), std::string::npos) << help.str();
  EXPECT_EQ(help.str().find("TEXT ..."), std::string::npos) << help.str();
  std::ostringstream version;
  EXPECT_FALSE(ParseCliOptions({"-o", "d", "--version"}, "UTF-8", version).has_value());
  EXPECT_EQ(version.str(), "quendry-cli 1.0.0\n");
}

}  // namespace
}  // namespace quendry
