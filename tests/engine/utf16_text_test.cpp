/*
 * Runs the FileProcessor on UTF-16 files in both byte orders, with the test parameter choosing
 * big-endian, and checks output bytes, line counts and byte counts. Process writes the input into
 * a TempFolder, deletes any earlier output and runs ProcessPaths with a windows-1252 processor. It
 * returns output only when the outcome says a file was written, and keeps the outcome for the
 * counting test. Fixed cases cover case folding, marks, odd trailing bytes and lines far larger
 * than a block. The last test compares random texts under tiny block sizes with the whole-file
 * fuzz model.
 */
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/file_processor.h"
#include "engine/line_ends.h"
#include "engine/operation.h"
#include "tests/engine/wide_text.h"
#include "tests/fuzz/text_model.h"
#include "tests/support/process_paths.h"
#include "tests/support/temp_folder.h"

namespace quendry {
namespace {

struct Utf16Case {
  const char* name;
  int operation;
  const char* condition;
  std::int16_t line_number;
  std::u16string input;
  std::optional<std::u16string> output;  // nothing: no file written
};

// GetParam() true means big-endian, both for the inputs built and for the outputs expected.
class Utf16TextTest : public ::testing::TestWithParam<bool> {
 protected:
  // The output bytes, or nothing when no file was written.
  std::optional<std::string> Process(const std::string& input_bytes, int operation,
                                     std::string_view condition, std::int16_t n = 0,
                                     LineEnds line_ends = LineEnds::kCrLf) {
    const std::string input = folder_.Write("in.txt", input_bytes);
    const std::string output = folder_.Path("out.txt");
    // Removing the old output first means any file present afterwards was written by this run.
    std::remove(output.c_str());
    FileProcessor processor("windows-1252");
    NoYield no_yield;
    const OperationRequest request{static_cast<Operation>(operation), std::string(condition), n,
                                   line_ends};
    const FileOutcome outcome = ProcessPaths(processor, input, output, request, no_yield);
    last_outcome_ = outcome;
    // Every input byte must be counted as read, the mark and any odd last byte included.
    EXPECT_EQ(outcome.bytes_read, input_bytes.size());
    if (!outcome.written) return std::nullopt;
    const std::string written = ReadBytes(output);
    // bytes_written must equal the size of the file actually on disk.
    EXPECT_EQ(outcome.bytes_written, written.size());
    return written;
  }

  bool big_endian() const { return GetParam(); }
  TempFolder folder_;
  FileOutcome last_outcome_;
};

TEST_P(Utf16TextTest, LinesMatchingAndOutputInTheMarksByteOrder) {
  // Input and expected output both carry a mark, so the output keeps the input's byte order and
  // mark. A text that is only a mark is one empty line: operation 0 with "a" keeps it as CR LF,
  // while operation 5 drops it and no file is written. Unpaired surrogates survive removal of "x"
  // next to them.
  const std::vector<Utf16Case> cases = {
      {"line ends become CR LF", 5, "", 0, u"a\nb\r\n\nc", u"a\r\nb\r\nc\r\n"},
      {"lone CR is text", 0, "x", 0, u"a\rb\nx", u"a\rb\r\n"},
      {"case-insensitive", 0, "item", 0, u"<ITEM/>\r\nother", u"other\r\n"},
      {"non-ASCII folding", 2,
       "\xC3\xA4"
       "b",
       0, u"x\u00C4By\u00E4bz", u"xyz\r\n"},
      {"Kelvin sign folds to k", 1, "k", 0, u"\u212A\r\nz", u"\u212A\r\n"},
      {"supplementary characters fold", 3, "\xF0\x90\x90\xA8", 0, u"a\U00010400b\U00010428",
       u"\U00010400\U00010428\r\n"},
      {"unpaired surrogates stay and match only themselves", 2, "x", 0,
       std::u16string(u"x\xD800x\xDC00", 4), std::u16string(u"\xD800\xDC00\r\n", 4)},
      {"keep text in the line's case", 3, "ab", 0, u"Ab-x-ab-AB\r\nnone", u"AbabAB\r\n"},
      {"line 1 dropped keeps the mark", 4, "", 1, u"one\r\ntwo", u"two\r\n"},
      {"blank first line after the mark", 5, "", 0, u"\r\nx", u"x\r\n"},
      {"no line kept writes nothing", 0, "a", 0, u"a\nA", std::nullopt},
      {"only the mark is one empty line", 0, "a", 0, u"", u"\r\n"},
      {"only the mark, blank lines removed", 5, "", 0, u"", std::nullopt},
      {"text the condition cannot match", 1, "\xFF", 0, u"\u00FF", std::nullopt},
  };
  for (const Utf16Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<std::string> expected =
        c.output ? std::optional(Utf16Bytes(*c.output, big_endian())) : std::nullopt;
    EXPECT_EQ(Process(Utf16Bytes(c.input, big_endian()), c.operation, c.condition, c.line_number),
              expected);
  }
}

TEST_P(Utf16TextTest, CountsLinesReadRemovedAndChanged) {
  // Five lines: "ab-x-ab", "AB", "", "none" and "last", the last with no end.
  const std::u16string text = u"ab-x-ab\r\nAB\r\n\r\nnone\nlast";
  // Operation 3 with "ab" turns line one into "abab", counted as changed. "AB" equals its own
  // match and is not counted, and the other three lines are removed, giving 3 and 1. Operation 2
  // with "ab" empties "AB", and that counts as changed, not removed.
  const struct {
    int operation;
    const char* condition;
    std::uint64_t removed;
    std::uint64_t changed;
  } kCases[] = {
      {0, "ab", 2, 0}, {1, "ab", 3, 0},   {2, "x", 0, 1}, {2, "ab", 0, 2},
      {3, "ab", 3, 1}, {3, "none", 4, 0}, {5, "", 1, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.operation);
    Process(Utf16Bytes(text, big_endian()), c.operation, c.condition);
    EXPECT_EQ(last_outcome_.lines_read, 5u);
    EXPECT_EQ(last_outcome_.lines_removed, c.removed);
    EXPECT_EQ(last_outcome_.lines_changed, c.changed);
  }
  // Operation 4 with line number 2 removes only "AB".
  Process(Utf16Bytes(text, big_endian()), 4, "", 2);
  EXPECT_EQ(last_outcome_.lines_removed, 1u);
}

TEST_P(Utf16TextTest, OddLastByteEndsTheOutputAfterTheLastLineEnd) {
  // The byte is no text: every unit stays aligned before it, under every line-end setting.
  const auto units = [&](std::u16string_view text) {
    return Utf16Bytes(text, big_endian(), false);
  };
  // marked_cd has a mark and units() adds none, so marked_cd followed by units(u"\r\n") equals a
  // marked text ending in CR LF.
  const std::string marked_cd = Utf16Bytes(u"ab\r\ncd", big_endian());
  // "Z" stays last in every output but never causes one on its own: with no line kept nothing is
  // written. A mark alone is still one empty line, so the mark, CR LF and "Z" come out.
  const struct {
    const char* name;
    std::string input;
    int operation;
    const char* condition;
    LineEnds line_ends;
    std::optional<std::string> output;
  } kCases[] = {
      {"crlf after an open last line", marked_cd + "Z", 5, "", LineEnds::kCrLf,
       marked_cd + units(u"\r\n") + "Z"},
      {"lf", marked_cd + "Z", 5, "", LineEnds::kLf, Utf16Bytes(u"ab\ncd\n", big_endian()) + "Z"},
      {"keep leaves the last line open", marked_cd + "Z", 5, "", LineEnds::kKeep, marked_cd + "Z"},
      {"after a line end, no line of its own", Utf16Bytes(u"a\n", big_endian()) + "Z", 5, "",
       LineEnds::kCrLf, Utf16Bytes(u"a\r\n", big_endian()) + "Z"},
      {"a kept line before a dropped one", Utf16Bytes(u"a\nzz", big_endian()) + "Z", 0, "z",
       LineEnds::kCrLf, Utf16Bytes(u"a\r\n", big_endian()) + "Z"},
      {"no line kept, no output", Utf16Bytes(u"zz", big_endian()) + "Z", 0, "z", LineEnds::kCrLf,
       std::nullopt},
      {"the mark and the byte alone", Utf16Bytes(u"", big_endian()) + "Z", 0, "z", LineEnds::kCrLf,
       Utf16Bytes(u"\r\n", big_endian()) + "Z"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Process(c.input, c.operation, c.condition, 0, c.line_ends), c.output);
  }
}

// Every third line has no "!" and is kept, 66,667 of the 200,000. The rest contain the condition
// in another letter case and are removed. The unended 1,500,000-unit last line gains CR LF.
TEST_P(Utf16TextTest, StreamsLinesAcrossBlocksAndLongerThanABlock) {
  std::u16string text;
  std::u16string expected;
  for (int i = 0; i < 200000; ++i) {
    const std::u16string line = (i % 3 == 0) ? u"keep \u00C9T\u00C9 line" : u"drop \u00E9t\u00E9!";
    text += line + u"\n";
    if (i % 3 == 0) expected += line + u"\r\n";
  }
  const std::u16string long_line(1500000, u'\u00C9');
  text += long_line;
  expected += long_line + u"\r\n";
  EXPECT_EQ(Process(Utf16Bytes(text, big_endian()), 0, "\xC3\xA9t\xC3\xA9!"),
            Utf16Bytes(expected, big_endian()));
}

TEST_P(Utf16TextTest, LinesLongerThanTheBufferGoPieceByPiece) {
  // Lines several times the reader's buffer and one flush of output: kept ones are
  // written as they come, dropped ones cut away again, the mark with them when no line
  // came before.
  constexpr std::size_t kUnitsPerBlock = std::size_t{1} << 19;
  const auto repeated = [](std::u16string_view piece, std::size_t times) {
    std::u16string text;
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
  };
  // An occurrence across the end of the first block, surrogate pairs after it.
  const std::u16string late_hit =
      std::u16string(kUnitsPerBlock - 3, u'a') + u"NeEdLe" + repeated(u"\U00010400x", 400000);
  // 2,100,000 units with no occurrence, two of every three of them halves of surrogate pairs.
  const std::u16string no_hit = repeated(u"\u00E9\U00010428", 700000);
  const std::u16string early_hit = u"needle" + std::u16string(1500000, u'z');
  const std::u16string text = late_hit + u"\r\n" + no_hit + u"\n" + early_hit;
  const auto output = [&](const std::vector<std::u16string>& lines) {
    std::u16string joined;
    for (const std::u16string& line : lines) joined += line + u"\r\n";
    return Utf16Bytes(joined, big_endian());
  };
  // late_hit with "NeEdLe" cut out, which is what operation 2 must leave.
  const std::u16string late_cut =
      std::u16string(kUnitsPerBlock - 3, u'a') + repeated(u"\U00010400x", 400000);
  const struct {
    int operation;
    std::int16_t line_number;
    std::string expected;
  } kCases[] = {
      {0, 0, output({no_hit})},
      {1, 0, output({late_hit, early_hit})},
      {2, 0, output({late_cut, no_hit, early_hit.substr(6)})},
      {3, 0, output({u"NeEdLe", u"needle"})},
      {4, 2, output({late_hit, early_hit})},
      {5, 0, output({late_hit, no_hit, early_hit})},
  };
  const std::string bytes = Utf16Bytes(text, big_endian());
  for (const auto& c : kCases) {
    EXPECT_TRUE(Process(bytes, c.operation, "needle", c.line_number) == c.expected)
        << "operation " << c.operation;
    // Each line-end setting as the whole-line model has it: LF alone, or each line's own
    // end (the last line has none).
    for (const std::string_view line_ends : {"lf", "keep"}) {
      EXPECT_TRUE(Process(bytes, c.operation, "needle", c.line_number, ParseLineEnds(line_ends)) ==
                  fuzz::ModelOutput(bytes, c.operation, "needle", c.line_number, "windows-1252",
                                    "windows-1252", false, line_ends)
                      .output)
          << "operation " << c.operation << " " << line_ends;
    }
  }
  // late_hit alone is one line containing the condition, so operation 0 keeps nothing and no file
  // may exist.
  EXPECT_EQ(Process(Utf16Bytes(late_hit, big_endian()), 0, "needle"), std::nullopt);
}

TEST_P(Utf16TextTest, TinyBlocksMatchTheWholeFileModel) {
  // Blocks that cut units, surrogate pairs, CR LF ends and long lines anywhere, and one
  // processor per block size kept from file to file.
  static constexpr char16_t kAlphabet[] = {u'a',      u'A',      u'b', u'\r',  u'\n',  u'\u00E9',
                                           u'\u00C9', u'\u212A', u'k', 0xD801, 0xDC00, 0xDC28};
  static constexpr const char* kConditionPieces[] = {
      "a", "B", "\xC3\xA9", "K", "\r", "ab", "\xF0\x90\x90\xA8", "\xED\xA0\x81"};
  // A fixed seed draws the same texts on every run, so the round printed on failure reproduces it.
  std::mt19937 random(20261213);
  // Returns 0 to size - 1.
  const auto pick = [&](std::size_t size) { return static_cast<std::size_t>(random() % size); };
  // One processor per block size is reused for all 150 files, so state carried from one file to
  // the next is exercised too.
  for (const std::size_t block_size : std::array<std::size_t, 8>{1, 2, 3, 4, 5, 7, 16, 64}) {
    FileProcessor processor("auto", block_size);
    for (int round = 0; round < 150; ++round) {
      std::u16string text;
      // Even rounds draw 0 to 19 units, odd rounds 0 to 89.
      for (std::size_t i = pick(round % 2 == 0 ? 20 : 90); i > 0; --i) {
        text.push_back(kAlphabet[pick(std::size(kAlphabet))]);
      }
      std::string bytes = Utf16Bytes(text, big_endian());
      if (round % 4 == 1) bytes.push_back('\n');  // a last byte that completes no unit
      std::string condition;
      for (std::size_t i = 1 + pick(2); i > 0; --i) {
        condition += kConditionPieces[pick(std::size(kConditionPieces))];
      }
      const int operation = static_cast<int>(pick(6));
      const auto line_number = static_cast<std::int16_t>(pick(5));
      const std::string_view line_ends = std::array{"crlf", "lf", "keep"}[pick(3)];
      const std::string input = folder_.Write("in.txt", bytes);
      const std::string output = folder_.Path("out.txt");
      std::remove(output.c_str());
      NoYield no_yield;
      // Every third round matches letter case, and rounds where round % 4 == 2 add one to three
      // more conditions.
      const bool case_sensitive = round % 3 == 0;
      std::vector<std::string> more_conditions;
      for (std::size_t more = round % 4 == 2 ? 1 + pick(3) : 0; more > 0; --more) {
        more_conditions.emplace_back(kConditionPieces[pick(std::size(kConditionPieces))]);
      }
      const OperationRequest request{static_cast<Operation>(operation),
                                     condition,
                                     line_number,
                                     ParseLineEnds(line_ends),
                                     case_sensitive ? LetterCase::kMatched : LetterCase::kIgnored,
                                     more_conditions};
      const FileOutcome outcome = ProcessPaths(processor, input, output, request, no_yield);
      // ASSERT ends the test at the first mismatch, so the printed block, operation and round are
      // those of the first failing file.
      ASSERT_EQ(
          outcome.written ? std::optional(ReadBytes(output)) : std::nullopt,
          fuzz::ModelOutput(bytes, operation, condition, line_number, "auto", "windows-1252", false,
                            line_ends,
                            {.more_conditions = more_conditions, .case_sensitive = case_sensitive})
              .output)
          << "block " << block_size << " operation " << operation << " " << line_ends
          << " condition '" << condition << "' and " << testing::PrintToString(more_conditions)
          << " round " << round << " case sensitive " << case_sensitive;
      ASSERT_EQ(outcome.bytes_read, bytes.size());
    }
  }
}

// Names each instance after its byte order instead of its bool.
INSTANTIATE_TEST_SUITE_P(ByteOrders, Utf16TextTest, ::testing::Bool(), [](const auto& instance) {
  return instance.param ? "BigEndian" : "LittleEndian";
});

}  // namespace
}  // namespace quendry
