/*
 * Runs the program through RunWith to check how conditions match lines. It covers case
 * sensitivity, many literal texts given at once from a file, regular expressions given with -E,
 * and replacement with -r. Each test writes small inputs in a TempFolder and compares standard
 * output, the status or the folder Snapshot against exact bytes. The inputs include single-byte
 * code page files and UTF-16 files with a byte order mark.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/cli/cli_run.h"
#include "tests/support/temp_folder.h"

namespace quendry {
namespace {

TEST(MatchingTest, CaseSensitiveConditionLeavesOtherCasesAlone) {
  TempFolder temp;
  const std::string source =
      temp.Write("debug.c", "#include \"qdebug.h\"\nDEBUG(x);\nint debug;\n");
  const std::string western = temp.Write("western.txt", "\xC4pfel\n\xE4pfel\n");
  // -p 0 removes the lines that contain the text. With -s only the upper-case DEBUG line goes.
  // Without it, every line contains the text in some case, so the output is empty.
  const CliRun run = RunWith({"-p", "0", "-s", "-t", "DEBUG", source});
  EXPECT_EQ(run.status, kExitDone) << run.err;
  EXPECT_EQ(run.out, "#include \"qdebug.h\"\nint debug;\n");
  EXPECT_EQ(RunWith({"-p", "0", "-t", "DEBUG", source}).out, "");
  // The condition is given in UTF-8 and the file is read as windows-1252. With case sensitivity,
  // -p 1 keeps only the line that matches in the same case.
  const CliRun page = RunWith(
      {"--encoding", "windows-1252", "-p", "1", "--case-sensitive", "-t", "\xC3\x84", western});
  EXPECT_EQ(page.out, "\xC4pfel\n") << page.err;
}

TEST(MatchingTest, AnyOfSeveralConditionsInOnePassInEveryEncoding) {
  TempFolder temp;
  std::string words;
  for (int i = 0; i < 1000; ++i) words += "word" + std::to_string(i) + "\n";
  words += "\nÄpfel\r\n";
  const std::string list = temp.Write("blocklist.txt", words);
  const std::string utf8 = temp.Write("utf8.txt", "keep\nWORD17 here\näpfel\nwor\n");
  const std::string western = temp.Write("western.txt", "\xE4pfel\r\nkeep\r\n");
  const std::string wide = temp.Write("wide.txt", std::string("\xFF\xFE"
                                                              "k\0\n\0w\0o\0r\0d\0"
                                                              "9\0\n\0",
                                                              16));
  // Any list entry or the text here removes a line. In utf8.txt, the WORD17 line and the äpfel
  // line go, the second matching the list's entry regardless of case, while wor is no whole entry
  // and stays. In wide.txt the word9 line goes.
  const CliRun run = RunWith(
      {"--encoding", "auto", "-p", "0", "--text-from", list, "-t", "here", "--stats", utf8, wide});
  EXPECT_EQ(run.status, kExitDone) << run.err;
  EXPECT_EQ(run.out, "keep\nwor\n" + std::string("\xFF\xFE"
                                                 "k\0\n\0",
                                                 6));
  // Read as windows-1252, the code page line of western.txt still matches the list's UTF-8 entry,
  // so only keep stays.
  const CliRun page =
      RunWith({"--encoding", "windows-1252", "-p", "0", "--text-from", list, western});
  EXPECT_EQ(page.out, "keep\r\n") << page.err;
  // Leftmost first, the longest of those starting together.
  const std::string line = temp.Write("line.txt", "a word10 and word1 x\n");
  // -p 2 removes the matched text. At the second word, word10 and word1 start together and the
  // longer word10 is removed whole.
  EXPECT_EQ(RunWith({"-p", "2", "--text-from", list, line}).out, "a  and  x\n");
  // -p 3 keeps only the matched text. At word10 the longest match wins, and d1 inside it is passed
  // over because it overlaps. Then word1 matches, and its own d1 is passed over the same way.
  EXPECT_EQ(RunWith({"-p", "3", "-t", "word1", "-t", "word10", "-t", "d1", line}).out,
            "word10word1\n");
}

TEST(MatchingTest, PatternsAnchorAtTheLineEndsBesideLiteralTexts) {
  TempFolder temp;
  const std::string conf =
      temp.Write("xattr.conf", "# comment\nsystem.nfs4_acl  permissions # kept\n\n   # indented\n");
  // ^ and $ anchor at each line's start and end, so the lines whose first non-space character is #
  // go and the blank line stays.
  EXPECT_EQ(RunWith({"-p", "0", "-E", "^\\s*#", conf}).out,
            "system.nfs4_acl  permissions # kept\n\n");
  // ^$ removes only the blank line, and -t ( is a literal text that no line contains, not a group.
  EXPECT_EQ(RunWith({"-p", "0", "-E", "^$", "-t", "(", conf}).out,
            "# comment\nsystem.nfs4_acl  permissions # kept\n   # indented\n");
  const std::string log = temp.Write("log", "Overlay 12\noverlap  3\nover 4\n");
  // -p 3 keeps only matched text. Case is ignored without -s, so Overlay 12 matches as well, and
  // over 4 lacks lay or lap.
  EXPECT_EQ(RunWith({"-p", "3", "-E", "over(lay|lap) *[0-9]+", log}).out,
            "Overlay 12\noverlap  3\n");
  EXPECT_EQ(RunWith({"-p", "3", "-s", "-E", "over(lay|lap) *[0-9]+", log}).out, "overlap  3\n");
}

TEST(MatchingTest, InvalidPatternIsAUsageErrorAndComplexOneFailsItsFileOnly) {
  TempFolder temp;
  const std::string bad = temp.Write("bad", "first\n" + std::string(40, 'a') + "b\n");
  const std::string good = temp.Write("good", "aab\n");
  // An unbalanced pattern is refused as a usage error before any file is read, with its offset in
  // the pattern.
  const CliRun invalid = RunWith({"-p", "0", "-E", "a)", good});
  EXPECT_EQ(invalid.status, kExitUsage);
  EXPECT_EQ(invalid.err.find("quendry-cli: -E: unmatched closing parenthesis at offset 1 of 'a)'"),
            0u)
      << invalid.err;
  const std::string out = temp.MakeFolder("out");
  const CliRun run = RunWith({"-q", "-o", out, "-p", "1", "-E", "(a+)+$", "-E", "b", bad, good});
  EXPECT_EQ(run.status, kExitSomeFileFailed);
  EXPECT_EQ(run.err, "quendry-cli: " + bad + ": pattern too complex for line 2\n");
  // Only bad fails. In good, the line aab matches the b condition and is kept by -p 1.
  EXPECT_EQ(Snapshot(out), (std::map<std::string, std::string>{{"good", "aab\n"}}));
}

TEST(MatchingTest, ReplaceTextWritesTheReplacementInEachFilesEncoding) {
  TempFolder temp;
  const std::string utf8 = temp.Write("utf8.txt", "colour and Colour\nnone\n");
  const std::string western = temp.Write("western.txt", "colour caf\xE9\r\n");
  const std::string wide =
      temp.Write("wide.txt", std::string("\xFE\xFF\0c\0o\0l\0o\0u\0r\0\n", 16));
  // The output bytes show the UTF-8 replacement written in each file's own encoding: one byte in
  // the code page files and two in the UTF-16 file, whose byte order mark is kept. Both colour and
  // Colour are replaced because case is ignored.
  const CliRun run = RunWith({"--encoding", "windows-1252", "--stats", "-p", "replace-text", "-t",
                              "colour", "-r", "colór", utf8, western, wide});
  EXPECT_EQ(run.status, kExitDone) << run.err;
  EXPECT_EQ(run.out,
            "col\xF3r and col\xF3r\nnone\n"
            "col\xF3r caf\xE9\r\n" +
                std::string("\xFE\xFF\0c\0o\0l\0\xF3\0r\0\n", 14));
  // Two replacements on one line count as one changed line.
  EXPECT_NE(run.err.find(utf8 + ": 2 lines read, 0 removed, 1 changed"), std::string::npos);
  // Without --encoding, the replacement comes out as given in UTF-8.
  const CliRun auto_read = RunWith({"-p", "6", "-t", "colour", "-r", "colór", utf8});
  EXPECT_EQ(auto_read.out, "colór and colór\nnone\n");
  // Groups of the pattern that matched; a character the code page lacks fails that file.
  EXPECT_EQ(RunWith({"-p", "6", "-E", "(\\w+)@(?<host>\\w+)", "-r", "${host}: $1 $$", utf8}).out,
            "colour and Colour\nnone\n");
  const std::string mail = temp.Write("mail.txt", "to ann@example now\n");
  EXPECT_EQ(RunWith({"-p", "6", "-E", "(\\w+)@(?<host>\\w+)", "-r", "${host}: $1 $$", mail}).out,
            "to example: ann $ now\n");
  const CliRun lacking =
      RunWith({"--encoding", "windows-1252", "-p", "6", "-t", "colour", "-r", "Ж", western, utf8});
  EXPECT_EQ(lacking.status, kExitSomeFileFailed);
  EXPECT_EQ(lacking.err.find("quendry-cli: " + western +
                             ": the replacement text's 'Ж' (U+0416) has no byte in the file's "
                             "code page\n"),
            0u)
      << lacking.err;
  EXPECT_EQ(lacking.out, "");  // UTF-8 read as windows-1252 too: both fail
}

}  // namespace
}  // namespace quendry
