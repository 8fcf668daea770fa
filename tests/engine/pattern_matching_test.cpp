/*
 * Checks FileProcessor's pattern and replacement operations end to end. Each case writes the input
 * into a temp folder, runs ProcessPaths, and reads the output file back, or gets nothing when no
 * file was written. Random inputs built from a small byte alphabet are run with block sizes down
 * to one byte and with each of three encoding settings. They are compared with fuzz::ModelOutput
 * on output, removed lines and changed lines. Fixed cases cover code-page and UTF-16 characters,
 * lines longer than a block, a runaway pattern that must fail the whole file, and the error text
 * from PatternMatcher::Check.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/file_processor.h"
#include "engine/operation.h"
#include "engine/pattern_matcher.h"
#include "engine/replacement_text.h"
#include "tests/fuzz/text_model.h"
#include "tests/support/process_paths.h"
#include "tests/support/temp_folder.h"
#include "text/text_detection.h"

namespace quendry {
namespace {

// The first pattern becomes the condition and the rest become more_conditions, so patterns must
// not be empty. The integer is cast straight to Operation, and line ends are kept.
OperationRequest PatternRequest(int operation, std::vector<std::string> patterns,
                                LetterCase letter_case = LetterCase::kIgnored) {
  OperationRequest request{static_cast<Operation>(operation), patterns.front(), 0, LineEnds::kKeep,
                           letter_case};
  request.more_conditions.assign(patterns.begin() + 1, patterns.end());
  request.syntax = ConditionSyntax::kPattern;
  return request;
}

// Passes the request's fields to the model. Its "keep" line ends match LineEnds::kKeep, and case
// sensitivity holds only for kMatched.
fuzz::ModelResult Model(const std::string& bytes, const OperationRequest& request,
                        std::string_view encoding) {
  return fuzz::ModelOutput(bytes, static_cast<int>(request.operation), request.condition, 0,
                           encoding, "windows-1252", true, "keep",
                           {.more_conditions = request.more_conditions,
                            .case_sensitive = request.letter_case == LetterCase::kMatched,
                            .patterns = request.syntax == ConditionSyntax::kPattern,
                            .replacement = request.replacement});
}

class PatternMatchingTest : public ::testing::Test {
 protected:
  // The output, or nothing when no file was written.
  std::optional<std::string> Process(FileProcessor& processor, const std::string& bytes,
                                     const OperationRequest& request) {
    const std::string input = folder_.Write("in.txt", bytes);
    const std::string output = folder_.Path("out.txt");
    // Removing any earlier output first means a run that writes nothing cannot leave a stale file
    // to be read back.
    unlink(output.c_str());
    NoYield no_yield;
    // outcome_ is kept so that tests can check the line counts after Process returns.
    outcome_ = ProcessPaths(processor, input, output, request, no_yield);
    return outcome_.written ? std::optional(ReadBytes(output)) : std::nullopt;
  }

  TempFolder folder_;
  FileOutcome outcome_;
};

TEST_F(PatternMatchingTest, BlocksOfAnySizeMatchAsWholeLinesDo) {
  // Holds CR, LF and lone high bytes, so lines end in CR or CRLF, and multibyte sequences are
  // sometimes whole and sometimes broken.
  static constexpr char kAlphabet[] = {'a', 'A', 'b', ' ', '\r', '\n', '\xC3', '\xA4', '\xE4'};
  static constexpr const char* kPatterns[] = {
      "^a", "b+$",   "a|ab", "\\w\\b", "^$",      ".",      "(?:ab)*", "a?",
      "ä+", "\\xe4", "\\r",  "[^a]b",  "(?<=a)b", "^\\s*$", "b\\K.",   "Ä|b$"};
  std::mt19937 random(2026121327);
  const auto pick = [&](std::size_t size) { return static_cast<std::size_t>(random() % size); };
  for (const char* encoding : {"utf-8", "windows-1252", "auto"}) {
    // Blocks of 1 and 7 bytes force lines and characters to straddle block boundaries.
    for (const std::size_t block :
         {std::size_t{1}, std::size_t{7}, std::size_t{64}, FileProcessor::kBlockSize}) {
      FileProcessor processor(encoding, block, BinaryFiles::kProcessAsBytes);
      for (int round = 0; round < 150; ++round) {
        std::string bytes;
        // Even rounds use up to 29 bytes and odd rounds up to 199.
        for (std::size_t i = pick(round % 2 == 0 ? 30 : 200); i > 0; --i) {
          bytes.push_back(kAlphabet[pick(sizeof kAlphabet)]);
        }
        std::vector<std::string> patterns{kPatterns[pick(std::size(kPatterns))]};
        // Every third round adds a second pattern.
        if (round % 3 == 0) patterns.emplace_back(kPatterns[pick(std::size(kPatterns))]);
        // pick(4) gives operations 0 to 3, and every fourth round starting at round 1 matches
        // letter case.
        const OperationRequest request =
            PatternRequest(static_cast<int>(pick(4)), patterns,
                           round % 4 == 1 ? LetterCase::kMatched : LetterCase::kIgnored);
        const fuzz::ModelResult model = Model(bytes, request, encoding);
        // ASSERT stops at the first mismatch, so the message shows the input that failed.
        ASSERT_EQ(Process(processor, bytes, request), model.output)
            << encoding << " block " << block << " op " << static_cast<int>(request.operation)
            << " patterns " << testing::PrintToString(patterns) << " bytes "
            << testing::PrintToString(bytes);
        ASSERT_EQ(outcome_.lines_removed, model.lines_removed) << testing::PrintToString(bytes);
        ASSERT_EQ(outcome_.lines_changed, model.lines_changed) << testing::PrintToString(bytes);
      }
    }
  }
}

TEST_F(PatternMatchingTest, ReplacingAgreesWithTheModelForTextsAndPatterns) {
  static constexpr char kAlphabet[] = {'a', 'A', 'b', ' ', '\r', '\n', '\xC3', '\xA4', '\xE4'};
  static constexpr const char* kTexts[] = {"a", "ab", "\xC3\xA4", "b\r", "A b"};
  static constexpr const char* kPatterns[] = {"(a)(b)?", "(?<x>ä+)", "b$", "^.", "a|(b)"};
  static constexpr const char* kReplacements[] = {"", "x", "ä", "[$0]", "$1$2", "${x}$$", "Ж"};
  std::mt19937 random(2026121328);
  const auto pick = [&](std::size_t size) { return static_cast<std::size_t>(random() % size); };
  for (const char* encoding : {"utf-8", "windows-1252", "auto"}) {
    for (const std::size_t block : {std::size_t{3}, FileProcessor::kBlockSize}) {
      FileProcessor processor(encoding, block, BinaryFiles::kProcessAsBytes);
      for (int round = 0; round < 200; ++round) {
        std::string bytes;
        for (std::size_t i = pick(60); i > 0; --i)
          bytes.push_back(kAlphabet[pick(sizeof kAlphabet)]);
        // Even rounds use patterns; odd rounds use plain texts with kReplaceText.
        const bool patterns = round % 2 == 0;
        OperationRequest request =
            patterns ? PatternRequest(6, {kPatterns[pick(std::size(kPatterns))]})
                     : OperationRequest{Operation::kReplaceText, kTexts[pick(std::size(kTexts))], 0,
                                        LineEnds::kKeep};
        if (round % 3 == 0) {
          request.more_conditions.emplace_back(patterns ? kPatterns[pick(std::size(kPatterns))]
                                                        : kTexts[pick(std::size(kTexts))]);
        }
        // Group references only where every pattern has the groups.
        request.replacement = kReplacements[pick(patterns && round % 3 != 0 ? 7 : 3)];
        // Text rounds and the "Ж" replacement always get the extra two bytes appended.
        if (request.replacement == "Ж" || !patterns) request.replacement += "\xC3\xA4";
        std::optional<std::string> output;
        try {
          output = Process(processor, bytes, request);
        } catch (const ReplacementNotWritable& failure) {
          EXPECT_EQ(failure.what(), Model(bytes, request, encoding).refusal);
          continue;
        } catch (const PatternError&) {
          continue;  // a replacement naming a group its pattern lacks
        }
        const fuzz::ModelResult model = Model(bytes, request, encoding);
        ASSERT_EQ(output, model.output)
            << encoding << " block " << block << " condition "
            << testing::PrintToString(request.condition) << " and "
            << testing::PrintToString(request.more_conditions) << " replacement "
            << request.replacement << " bytes " << testing::PrintToString(bytes);
        ASSERT_EQ(outcome_.lines_changed, model.lines_changed) << testing::PrintToString(bytes);
      }
    }
  }
}

TEST_F(PatternMatchingTest, CodePageAndUtf16TextIsMatchedAsItsCharacters) {
  FileProcessor western("windows-1252");
  // Both letter cases of the trailing letter are removed, and "plain" is untouched.
  EXPECT_EQ(Process(western, "caf\xE9\xE9!\nCAF\xC9\nplain\n", PatternRequest(2, {"é+"})),
            "caf!\nCAF\nplain\n");
  // With kMatched and the pattern anchored at the line end, only the first line is dropped.
  EXPECT_EQ(Process(western, "caf\xE9\nCAF\xC9\n", PatternRequest(0, {"é$"}, LetterCase::kMatched)),
            "CAF\xC9\n");
  FileProcessor automatic("auto");
  // UTF-16LE with its mark. Both lines are single letters that match "^\\p{L}$", so the output
  // equals the input, mark included.
  const std::string utf16 = std::string("\xFF\xFE", 2) + std::string("\xE9\0\n\0x\0\n\0", 8);
  EXPECT_EQ(Process(automatic, utf16, PatternRequest(1, {"^\\p{L}$"})),
            std::string("\xFF\xFE\xE9\0\n\0x\0\n\0", 10));
  // Read as UTF-8, bytes that are no UTF-8 match nothing, and the search goes on past them.
  FileProcessor utf8("utf-8");
  // "a.b" cannot match across the invalid byte, so "b" is the only hit on the first line; on "ab",
  // "a.b" needs three characters, so again only "b" matches.
  EXPECT_EQ(Process(utf8,
                    "a\xFF"
                    "b\nab\n",
                    PatternRequest(3, {"a.b", "b"})),
            "b\nb\n");
}

TEST_F(PatternMatchingTest, LineLongerThanABlockIsMatchedWhole) {
  // Each long line is 50002 bytes, far more than the 4096-byte block.
  FileProcessor processor("utf-8", 4096);
  const std::string long_line = "x" + std::string(50000, '-') + "y";
  const std::string bytes = long_line + "\nxy-\n" + long_line;
  // Both long lines match and are dropped, leaving the short line.
  EXPECT_EQ(Process(processor, bytes, PatternRequest(0, {"^x.*y$"})), "xy-\n");
  // A long line yields its leading x and trailing y joined as "xy". "xy-" yields only its x, and
  // the unterminated last line stays unterminated.
  EXPECT_EQ(Process(processor, bytes, PatternRequest(3, {"^x|y$"})), "xy\nx\nxy");
}

TEST_F(PatternMatchingTest, PatternThatBacktracksWithoutEndFailsTheFileNamingTheLine) {
  FileProcessor processor("utf-8");
  const std::string bytes = "first\n" + std::string(40, 'a') + "b\nlast\n";
  try {
    Process(processor, bytes, PatternRequest(0, {"(a+)+$"}));
    FAIL() << "no failure";
  } catch (const PatternTooComplex& failure) {
    EXPECT_STREQ(failure.what(), "pattern too complex for line 2");
  }
  // A failed file leaves no output file behind.
  EXPECT_EQ(access(folder_.Path("out.txt").c_str(), F_OK), -1);
  // The model must refuse with exactly the same text.
  EXPECT_EQ(Model(bytes, PatternRequest(0, {"(a+)+$"}), "utf-8").refusal,
            "pattern too complex for line 2");
}

TEST(PatternCheckTest, InvalidPatternIsNamedWithWhereItStopped) {
  EXPECT_NO_THROW(PatternMatcher::Check("^(a|b)+$"));
  try {
    PatternMatcher::Check("over(lay");
    FAIL() << "compiled";
  } catch (const PatternError& error) {
    // The reported offset 8 is the full length of "over(lay", where parsing stopped.
    EXPECT_STREQ(error.what(), "missing closing parenthesis at offset 8 of 'over(lay'");
  }
}

}  // namespace
}  // namespace quendry
