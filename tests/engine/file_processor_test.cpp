/*
 * Tests FileProcessor by streaming files through ProcessPaths and comparing the bytes written, and
 * the counts in FileOutcome, with fuzz::ModelOutput, the whole-file model. Most cases run over
 * block sizes from one byte up to FileProcessor::kBlockSize. The fixture runs each test under a
 * fixed LC_ALL and puts the old value back afterwards. Its Stream helper writes in.txt, runs the
 * processor, reads and deletes out.txt, and checks that no temporary file was left. Further tests
 * cover the line-ends setting, the UTF-8 mark, the reading reported for each file, permissions,
 * yielding and stopping, background writes, the size of each Write a ResultWriter gets, and the
 * TargetGuard calls made before a result is put in place.
 */
#include "engine/file_processor.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <map>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/file_error.h"
#include "engine/line_ends.h"
#include "engine/line_operation.h"
#include "engine/operation.h"
#include "fsio/input_file.h"
#include "fsio/result_writer.h"
#include "fsio/target_guard.h"
#include "tests/fuzz/text_model.h"
#include "tests/support/process_paths.h"
#include "tests/support/temp_folder.h"
#include "text/byte_order_marks.h"
#include "text/text_detection.h"
#include "text/text_encoding.h"
#include "text/text_reading.h"

namespace quendry {
namespace {

// The whole-file model of the request, a file with NUL bytes taken as bytes.
fuzz::ModelResult Model(const std::string& bytes, const OperationRequest& request,
                        std::string_view encoding, std::string_view line_ends = "crlf") {
  // Letter case counts in the model only when the request asks for kMatched, and the request's
  // extra conditions are passed on unchanged.
  return fuzz::ModelOutput(bytes, static_cast<int>(request.operation), request.condition,
                           request.line_number, encoding, "windows-1252", true, line_ends,
                           {.more_conditions = request.more_conditions,
                            .case_sensitive = request.letter_case == LetterCase::kMatched});
}

// Builds a request from an operation number, so that the tables below can loop over 0 to 5; n
// becomes the line number and stays 0 where unused.
OperationRequest Request(int operation, std::string_view condition, std::int16_t n = 0) {
  return {static_cast<Operation>(operation), std::string(condition), n};
}

class FileProcessorTest : public ::testing::Test {
 protected:
  // Saves any previous LC_ALL for TearDown before setting de_DE.UTF-8 for the test.
  void SetUp() override {
    const char* old = getenv("LC_ALL");
    if (old != nullptr) saved_locale_ = old;
    setenv("LC_ALL", "de_DE.UTF-8", 1);
  }
  // Unsets LC_ALL when it had no value before, so later tests see the environment as it was.
  void TearDown() override {
    if (saved_locale_) {
      setenv("LC_ALL", saved_locale_->c_str(), 1);
    } else {
      unsetenv("LC_ALL");
    }
  }

  // The streamed output, or nothing when no file was written.
  std::optional<std::string> Stream(FileProcessor& processor, const std::string& bytes,
                                    const OperationRequest& request) {
    const std::string input = folder_.Write("in.txt", bytes);
    const std::string output = folder_.Path("out.txt");
    NoYield no_yield;
    const FileOutcome outcome = ProcessPaths(processor, input, output, request, no_yield);
    // Kept so that tests can check the counts and the reading after Stream returns.
    last_outcome_ = outcome;
    // Every input byte must be read, even when no file is written.
    EXPECT_EQ(outcome.bytes_read, bytes.size());
    std::optional<std::string> result;
    // Whether out.txt exists decides the result: an absent file gives nullopt, while an empty file
    // gives an empty string. The file is deleted so that the next call starts clean.
    if (access(output.c_str(), F_OK) == 0) {
      result = ReadBytes(output);
      EXPECT_EQ(outcome.bytes_written, result->size());
      unlink(output.c_str());
    }
    // The outcome's written flag must agree with the file actually being there.
    EXPECT_EQ(outcome.written, result.has_value());
    // Once out.txt is deleted, only in.txt may remain; any other entry is a leftover temporary
    // file.
    EXPECT_EQ(folder_.EntryCount(), 1) << "a temporary file was left";
    return result;
  }

  TempFolder folder_;
  std::optional<std::string> saved_locale_;
  // Outcome of the latest Stream call.
  FileOutcome last_outcome_;
};

TEST_F(FileProcessorTest, LineEndsAndKeptBytes) {
  // Each case gives the input bytes, a request and the expected output, where nullopt means no
  // file is written. As these cases show, operation 0 drops lines containing the condition, 1
  // keeps them, 2 cuts the condition out, 3 keeps only its occurrences, and 5 drops empty lines.
  // An empty file reads as one empty line, so operation 0 keeps it as "\r\n". The condition "b\nc"
  // spans a line end and so never matches. Under windows-1252, the bytes DC and FC match "ü" in
  // either case.
  const struct {
    std::string bytes;
    OperationRequest request;
    std::optional<std::string> output;
  } kCases[] = {
      {"a\r\nb\r\n", Request(5, "x"), "a\r\nb\r\n"},
      {"a\nb", Request(5, "x"), "a\r\nb\r\n"},
      {"a\r\n\r\n\nb\n", Request(5, "x"), "a\r\nb\r\n"},
      {"abc", Request(0, "x"), "abc\r\n"},
      {"", Request(0, "x"), "\r\n"},
      {"", Request(1, "x"), std::nullopt},
      {"", Request(4, "x", 1), std::nullopt},
      {"", Request(5, "x"), std::nullopt},
      {"x\nx\n", Request(0, "X"), std::nullopt},
      {"\xEF\xBB\xBFline1\nline2\n", Request(0, "zzz"), "\xEF\xBB\xBFline1\r\nline2\r\n"},
      {"a\r\r\nb\rc\n", Request(3, "\r"), "\r\r\n\r\r\n"},
      {"a\r\n", Request(1, "\r"), std::nullopt},  // the CR of CR LF is no character
      {"ab\ncd\n", Request(1, "b\nc"), std::nullopt},
      {"x\x01y\x80\xFF\n", Request(2, "X"), "\x01y\x80\xFF\r\n"},
      {"<ITEM id=1/>\n<b/>\n", Request(2, "Item"), "< id=1/>\r\n<b/>\r\n"},
      {"Gr\xC3\x9C\xC3\x9F\n\xC3\xBC\n", Request(1, "ü"), "Gr\xC3\x9C\xC3\x9F\r\n\xC3\xBC\r\n"},
      {"Gr\xDC\xDF\n\xFC\n-\n", Request(0, "ü"), "-\r\n"},  // not UTF-8: windows-1252
  };
  // Block sizes 1 and 3 split lines, CR LF pairs and multi-byte characters across reads, and each
  // must give the same output as the model.
  for (const auto& c : kCases) {
    for (const std::size_t block_size :
         {std::size_t{1}, std::size_t{3}, FileProcessor::kBlockSize}) {
      FileProcessor processor("auto", block_size);
      EXPECT_EQ(Stream(processor, c.bytes, c.request), c.output)
          << "'" << c.bytes << "' " << OperationText(c.request.operation) << " block "
          << block_size;
    }
    EXPECT_EQ(Model(c.bytes, c.request, "auto").output, c.output) << c.bytes;
  }
}

TEST_F(FileProcessorTest, LineEndsSettingAsTheWholeLineModelSays) {
  // Explicit lengths keep the NUL bytes of the UTF-16 texts, in both byte orders, with and without
  // a mark. The other texts add CR-only ends, an unended last line and a lone UTF-8 mark.
  const std::string kTexts[] = {
      "one\ntwo x\n\nthree\n",
      "one\r\ntwo x\r\n\r\nthree\r\n",
      "one\ntwo x\r\n\nthree",
      "x\r\rend\r",
      "",
      "\xEF\xBB\xBF",
      "\xEF\xBB\xBF"
      "a x\r\nb",
      std::string("\xFF\xFEx\0\r\0\n\0a\0\n\0b\0", 14),
      std::string("\xFE\xFF", 2),
      std::string("\0x\0\n\0a\0\r\0\n\0b", 12),
  };
  for (const std::string_view line_ends : {"crlf", "lf", "keep"}) {
    for (const std::string& text : kTexts) {
      for (int operation = 0; operation < 6; ++operation) {
        // Line number 2 for operation 4, condition "x" for the rest.
        OperationRequest request = Request(operation, "x", 2);
        request.line_ends = ParseLineEnds(line_ends);
        for (const std::size_t block_size : {std::size_t{1}, FileProcessor::kBlockSize}) {
          FileProcessor processor("auto", block_size);
          EXPECT_EQ(
              Stream(processor, text, request),
              fuzz::ModelOutput(text, operation, "x", 2, "auto", "windows-1252", false, line_ends)
                  .output)
              << line_ends << " operation " << operation << " block " << block_size << " '" << text
              << "'";
        }
      }
    }
  }
}

TEST_F(FileProcessorTest, KeptLinesEndAsTheSettingSays) {
  const struct {
    LineEnds line_ends;
    int operation;
    std::optional<std::string> output;
  } kCases[] = {
      {LineEnds::kKeep, 5, "a x\r\nb\nc"},
      {LineEnds::kLf, 5, "a x\nb\nc\n"},
      {LineEnds::kCrLf, 5, "a x\r\nb\r\nc\r\n"},
      {LineEnds::kKeep, 2, "a \r\nb\n\nc"},
      {LineEnds::kKeep, 3, "x\r\n"},
      {LineEnds::kLf, 3, "x\n"},
      {LineEnds::kKeep, 4, "a x\r\n\nc"},
  };
  for (const auto& c : kCases) {
    OperationRequest request = Request(c.operation, "x", 2);
    request.line_ends = c.line_ends;
    FileProcessor processor;
    EXPECT_EQ(Stream(processor, "a x\r\nb\n\nc", request), c.output) << c.operation;
  }
}

TEST_F(FileProcessorTest, KeptLineWithNoBytesLeftStillGivesAFile) {
  // Cutting the whole text out of an unended last line keeps it, with nothing to write.
  const std::string mark(kUtf8Mark);
  // The all-x cases are each cut across several reads before the line is found to end without a
  // line end.
  const struct {
    std::string bytes;
    std::size_t block_size;
    std::optional<std::string> output;
  } kCases[] = {
      {"xx", 4096, ""},
      {std::string(39, 'x'), 2, ""},
      {mark + "xx", 4096, mark},
      {mark + std::string(39, 'x'), 3, mark},
      {"a x\nx", 2, "a \n"},
      {std::string("\xFF\xFEx\0x\0", 6), 2, std::string("\xFF\xFE", 2)},
      {"", 4096, ""},  // an empty file reads as one empty line
  };
  // Operation 2 with condition "x" cuts every x, and kKeep adds no end to an unended last line. So
  // a line of nothing but x leaves zero bytes yet still counts as kept, giving an empty file or
  // one holding only the mark.
  for (const auto& c : kCases) {
    OperationRequest request = Request(2, "x", 0);
    request.line_ends = LineEnds::kKeep;
    FileProcessor processor("auto", c.block_size);
    EXPECT_EQ(Stream(processor, c.bytes, request), c.output) << c.bytes << " " << c.block_size;
  }
}

// An explicit option beats QUENDRY_LINE_ENDS, which beats the default passed in; the variable is
// saved and put back around the test.
TEST(LineEndsSetting, ReadsTheOptionThenTheEnvironmentThenTheFrontEndsDefault) {
  const char* old = getenv("QUENDRY_LINE_ENDS");
  const std::optional<std::string> saved = old != nullptr ? std::optional(old) : std::nullopt;
  // Unset first, so the default cases do not pick up the caller's environment.
  unsetenv("QUENDRY_LINE_ENDS");
  EXPECT_EQ(ResolveLineEnds("", LineEnds::kCrLf), LineEnds::kCrLf);
  EXPECT_EQ(ResolveLineEnds("", LineEnds::kKeep), LineEnds::kKeep);
  setenv("QUENDRY_LINE_ENDS", "keep", 1);
  EXPECT_EQ(ResolveLineEnds("", LineEnds::kCrLf), LineEnds::kKeep);
  EXPECT_EQ(ResolveLineEnds("lf", LineEnds::kCrLf), LineEnds::kLf);
  // Any letter case, as for the encoding.
  setenv("QUENDRY_LINE_ENDS", "CRLF", 1);
  EXPECT_EQ(ResolveLineEnds("", LineEnds::kKeep), LineEnds::kCrLf);
  // A trailing space is not trimmed, so the value is rejected just like an unknown name.
  setenv("QUENDRY_LINE_ENDS", "crlf ", 1);
  EXPECT_THROW(ResolveLineEnds("", LineEnds::kKeep), std::invalid_argument);
  EXPECT_THROW(ResolveLineEnds("unix", LineEnds::kKeep), std::invalid_argument);
  if (saved) {
    setenv("QUENDRY_LINE_ENDS", saved->c_str(), 1);
  } else {
    unsetenv("QUENDRY_LINE_ENDS");
  }
}

TEST_F(FileProcessorTest, Utf8MarkIsASignatureUnderAUtf8Reading) {
  const std::string mark(kUtf8Mark);
  const struct {
    std::string bytes;
    OperationRequest request;
    const char* encoding;
    std::optional<std::string> output;
  } kCases[] = {
      {mark + "line1\nline2\n", Request(4, "x", 1), "auto", mark + "line2\r\n"},
      {mark + "line1\nline2\n", Request(4, "x", 1), "utf-8", mark + "line2\r\n"},
      {mark + "drop\nkeep\n", Request(0, "DROP"), "auto", mark + "keep\r\n"},
      {mark + "drop\ndrop\n", Request(0, "drop"), "auto", std::nullopt},
      {mark + "\nx\n", Request(5, ""), "auto", mark + "x\r\n"},
      {mark + "\r\n", Request(5, ""), "utf-8", std::nullopt},
      {mark, Request(0, "x"), "auto", mark + "\r\n"},
      {mark, Request(5, ""), "auto", std::nullopt},
      {mark + "abc\n", Request(2, "A"), "auto", mark + "bc\r\n"},
      {mark + "abc\n",
       Request(2,
               "\xEF\xBB\xBF"
               "a"),
       "auto", mark + "abc\r\n"},
      {mark + "abc\n", Request(3, "b"), "utf-8", mark + "b\r\n"},
      {mark + "abc\n", Request(1, mark), "utf-8", std::nullopt},
      {"a\n" + mark + "\n", Request(5, ""), "utf-8", "a\r\n" + mark + "\r\n"},  // text inside
      // Under a single-byte code page the mark is the text at the start of line 1.
      {mark + "line1\nline2\n", Request(4, "x", 1), "windows-1252", "line2\r\n"},
      {mark + "\nx\n", Request(5, ""), "windows-1252", mark + "\r\nx\r\n"},
      {mark + "line1\n\xE4\n", Request(4, "x", 1), "auto", "\xE4\r\n"},  // not UTF-8
      {mark + "\xEF\n\xE4\n", Request(2, "\xC3\xAF"), "auto", "\xBB\xBF\r\n\xE4\r\n"},
  };
  for (const auto& c : kCases) {
    // Block sizes 1, 3 and 4 end a read inside the three-byte mark, right after it, or one byte
    // past it.
    for (const std::size_t block_size :
         {std::size_t{1}, std::size_t{3}, std::size_t{4}, FileProcessor::kBlockSize}) {
      FileProcessor processor(c.encoding, block_size);
      EXPECT_EQ(Stream(processor, c.bytes, c.request), c.output)
          << "'" << c.bytes << "' " << OperationText(c.request.operation) << " " << c.encoding
          << " block " << block_size;
    }
    EXPECT_EQ(Model(c.bytes, c.request, c.encoding).output, c.output) << c.bytes;
  }
}

TEST_F(FileProcessorTest, StreamingMatchesTheWholeFileModel) {
  // Mixes ASCII, CR, LF, NUL, the two UTF-8 bytes of ä, and E4 and C4, which are ä and Ä in
  // windows-1252, so that random files fall into either reading.
  static constexpr char kAlphabet[] = {'a',  'A',    'b',    '\r',   '\n',
                                       '\0', '\xC3', '\xA4', '\xE4', '\xC4'};
  static constexpr const char* kNeedlePieces[] = {"a", "A", "b", "ä", "Ä", "\r", "\xE4", "ab"};
  // A fixed seed keeps the random rounds the same on every run.
  std::mt19937 random(20261212);
  const auto pick = [&](int size) {
    return static_cast<std::size_t>(random() % static_cast<unsigned>(size));
  };

  for (const char* encoding : {"windows-1252", "utf-8", "auto"}) {
    for (const std::size_t block_size :
         {std::size_t{1}, std::size_t{2}, std::size_t{5}, std::size_t{16}, std::size_t{64},
          FileProcessor::kBlockSize}) {
      // kProcessAsBytes keeps NUL bytes from turning a file away, as the model does when it takes
      // a file with NUL bytes as bytes.
      FileProcessor processor(encoding, block_size, BinaryFiles::kProcessAsBytes);
      for (int round = 0; round < 300; ++round) {
        // Every fifth file opens with the UTF-8 mark; even rounds add at most 39 bytes and odd
        // rounds up to 159.
        std::string bytes(round % 5 == 0 ? kUtf8Mark : "");
        const std::size_t length = pick(round % 2 == 0 ? 40 : 160);
        for (std::size_t i = 0; i < length; ++i) bytes.push_back(kAlphabet[pick(sizeof kAlphabet)]);
        std::string condition;
        // The condition is one or two pieces long.
        for (std::size_t i = 1 + pick(2); i > 0; --i)
          condition += kNeedlePieces[pick(std::size(kNeedlePieces))];
        OperationRequest request =
            Request(static_cast<int>(pick(6)), condition, static_cast<std::int16_t>(pick(8)) - 1);
        if (round % 3 == 0) request.letter_case = LetterCase::kMatched;
        // Rounds 1, 5, 9 and so on add one to three further conditions, each one half the time
        // extended by the main condition.
        for (std::size_t more = round % 4 == 1 ? 1 + pick(3) : 0; more > 0; --more) {
          request.more_conditions.emplace_back(kNeedlePieces[pick(std::size(kNeedlePieces))]);
          if (pick(2) == 0) request.more_conditions.back() += condition;
        }
        const fuzz::ModelResult model = Model(bytes, request, encoding);
        ASSERT_EQ(Stream(processor, bytes, request), model.output)
            << encoding << " block " << block_size << " op " << OperationText(request.operation)
            << " condition '" << condition << "' and '"
            << testing::PrintToString(request.more_conditions) << "', bytes "
            << testing::PrintToString(bytes) << "' case "
            << (round % 3 == 0 ? "matched" : "ignored");
        // The line counts must match the model as well as the bytes.
        ASSERT_EQ(last_outcome_.lines_read, model.lines_read) << bytes;
        ASSERT_EQ(last_outcome_.lines_removed, model.lines_removed) << bytes;
        ASSERT_EQ(last_outcome_.lines_changed, model.lines_changed)
            << OperationText(request.operation) << " '" << condition << "' '" << bytes << "'";
      }
    }
  }
}

TEST_F(FileProcessorTest, LinesLongerThanTheBufferGoPieceByPiece) {
  // Lines many times the buffer and one flush of output: kept ones are written as they
  // come, dropped ones cut away again (all the output when no line came before), and
  // characters and occurrences cut by a piece's end are found whole.
  const auto repeated = [](std::string_view piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
  };
  // About 1.2 MB of "äx" pairs, then the condition in mixed letter case, then "tail" and a CR
  // whose meaning hangs on the byte that follows.
  const std::string late_hit = repeated("\xC3\xA4x", 400000) +
                               "N\xC3\x84"
                               "EdLe" +
                               "tail\r";
  // 1.5 MB with CRs that stay inside the line and no occurrence.
  const std::string no_hit = repeated("ab\r", 500000);
  // The condition at the start of a line, followed by 1.2 million z's.
  const std::string early_hit =
      "n\xC3\xA4"
      "edle" +
      repeated("z", 1200000);
  const std::vector<std::string> files = {
      late_hit + "\r\n" + no_hit + "\n" + early_hit,
      late_hit + "\n",
      "short n\xC3\xA4"
      "edle\n" +
          no_hit + "\r\n",
      // A UTF-8 mark waits for a kept line, also when a long line is taken back.
      std::string(kUtf8Mark) + late_hit + "\n",
      std::string(kUtf8Mark) + late_hit + "\r\nkept\n",
      std::string(kUtf8Mark) + "kept\n" + late_hit,
  };
  const std::string_view condition =
      "n\xC3\xA4"
      "edle";
  for (const char* encoding : {"auto", "utf-8", "windows-1252"}) {
    // Each processor is made once per encoding and then reused for every file, operation and
    // setting.
    std::map<std::size_t, FileProcessor> processors;
    for (const std::size_t block_size : {std::size_t{4096}, FileProcessor::kBlockSize}) {
      processors.try_emplace(block_size, encoding, block_size);
    }
    for (const std::string& bytes : files) {
      for (int operation = 0; operation < 6; ++operation) {
        for (const std::string_view line_ends : {"crlf", "lf", "keep"}) {
          // How lines end does not hang on the encoding or the block size: one of each
          // tries every setting.
          const bool crlf = line_ends == "crlf";
          if (!crlf && encoding != std::string_view("auto")) continue;
          OperationRequest request = Request(operation, condition, 2);
          request.line_ends = ParseLineEnds(line_ends);
          const fuzz::ModelResult model = Model(bytes, request, encoding, line_ends);
          for (auto& [block_size, processor] : processors) {
            if (!crlf && block_size != 4096) continue;
            // ASSERT_TRUE on == keeps megabytes of output out of the failure message.
            ASSERT_TRUE(Stream(processor, bytes, request) == model.output)
                << encoding << " block " << block_size << " op " << operation << " " << line_ends
                << " file " << bytes.size();
            ASSERT_EQ(last_outcome_.lines_read, model.lines_read) << operation;
            ASSERT_EQ(last_outcome_.lines_removed, model.lines_removed) << operation;
            ASSERT_EQ(last_outcome_.lines_changed, model.lines_changed) << operation;
          }
        }
      }
    }
  }
}

TEST_F(FileProcessorTest, ReportsHowEachFileWasRead) {
  using namespace std::string_literals;
  const std::string mark(kUtf8Mark);
  const CodePage* const utf8 = &CodePage::Utf8();
  const CodePage* const western = &CodePage::Named("windows-1252");
  // A code_page of nullptr means none was chosen. A mark followed by the lone byte E4 is read as
  // windows-1252 with no mark, and a named code page is used as given, so the mark bytes there are
  // no signature.
  const struct {
    std::string bytes;
    const char* encoding;
    bool decide_every_reading;
    TextReading reading;
  } kCases[] = {
      {mark + "a\n", "auto", false, {TextLayout::kBytes, utf8, kUtf8Mark}},
      {mark + "\xE4\n", "auto", false, {TextLayout::kBytes, western, ""}},
      // An ASCII condition finds the same in either reading: none is checked unless asked.
      {"caf\xE9\n", "auto", false, {TextLayout::kBytes, nullptr, ""}},
      {"caf\xE9\n", "auto", true, {TextLayout::kBytes, western, ""}},
      {"caf\xC3\xA9\n", "auto", true, {TextLayout::kBytes, utf8, ""}},
      {mark + "a\n",
       "windows-1250",
       false,
       {TextLayout::kBytes, &CodePage::Named("windows-1250"), ""}},
      {std::string(kUtf16LittleEndianMark) + "a\0\n\0"s,
       "auto",
       false,
       {TextLayout::kUtf16LittleEndian, nullptr, kUtf16LittleEndianMark}},
      {"\0a\0\n\0b\0\n"s, "auto", false, {TextLayout::kUtf16BigEndian, nullptr, ""}},
  };
  for (const auto& c : kCases) {
    FileProcessor processor(c.encoding);
    // Without DecideEveryReading, the code page may stay undecided when it cannot change the
    // result.
    processor.DecideEveryReading(c.decide_every_reading);
    Stream(processor, c.bytes, Request(0, "x"));
    const TextReading& reading = last_outcome_.reading;
    SCOPED_TRACE(testing::PrintToString(c.bytes) + " " + c.encoding);
    EXPECT_EQ(reading.layout, c.reading.layout);
    EXPECT_EQ(reading.code_page, c.reading.code_page);
    EXPECT_EQ(reading.mark, c.reading.mark);
  }
}

// 600000 lines of ä in UTF-8 run past one flush of output before the last byte, E4, shows the file
// is not UTF-8. The whole file is then redone in windows-1252, where those bytes hold no Ä, and
// only the last line, E4 being ä, is kept.
TEST_F(FileProcessorTest, InvalidUtf8LateInTheFileRedoesItInTheLegacyCodePage) {
  std::string bytes;
  for (int i = 0; i < 600000; ++i) bytes += "\xC3\xA4\n";  // more than one flush of output
  bytes += "\xE4\n";
  FileProcessor processor("auto", 4096);
  EXPECT_EQ(Stream(processor, bytes, Request(1, "Ä")), "\xE4\r\n");
}

TEST_F(FileProcessorTest, ReplacesAnInputFileByItsResult) {
  const std::string path = folder_.Write("same.txt", "keep\ndrop\n");
  FileProcessor processor;
  NoYield no_yield;
  // With input and output on the same path, the result replaces the file and no temporary file
  // stays beside it.
  ProcessPaths(processor, path, path, Request(0, "DROP"), no_yield);
  EXPECT_EQ(ReadBytes(path), "keep\r\n");
  EXPECT_EQ(folder_.EntryCount(), 1);
}

mode_t PermissionsOf(const std::string& path) {
  struct stat info;
  EXPECT_EQ(stat(path.c_str(), &info), 0);
  // Permission bits, including set-user-ID, set-group-ID and sticky, but without the file type.
  return info.st_mode & 07777;
}

TEST_F(FileProcessorTest, NewOutputTakesTheInputsPermissionsLessTheUmask) {
  // The umask is 022 only while the processor is made and is put back before any run.
  const mode_t mask = umask(022);
  FileProcessor processor;  // reads the umask when made
  umask(mask);
  NoYield no_yield;
  mkdir(folder_.Path("out").c_str(), 0755);
  const std::string output = folder_.Path("out/in.txt");
  // Each pair gives the input mode, then the expected output mode. 0666 less 022 gives 0644, and
  // 04755 loses its set-user-ID bit, giving 0755.
  const mode_t cases[][2] = {{0600, 0600}, {0640, 0640}, {0666, 0644}, {04755, 0755}};
  for (const auto& [input_mode, output_mode] : cases) {
    SCOPED_TRACE(input_mode);
    const std::string input = folder_.Write("in.txt", "line\n");
    chmod(input.c_str(), input_mode);
    ProcessPaths(processor, input, output, Request(5, ""), no_yield);
    EXPECT_EQ(PermissionsOf(output), output_mode);
    unlink(output.c_str());
  }
}

TEST_F(FileProcessorTest, FileThatKeepsNoLineIsEmptiedInPlaceOnly) {
  FileProcessor processor;
  NoYield no_yield;
  mkdir(folder_.Path("out").c_str(), 0755);
  // Both texts hold only lines with pw in some letter case, so operation 0 keeps none of them.
  const std::string utf16_secrets("\xFF\xFEp\0w\0\r\0\n\0", 10);
  for (const std::string& secrets : {std::string("pw=1\nPW: 2\n"), utf16_secrets}) {
    const std::string path = folder_.Write("secrets.txt", secrets);
    chmod(path.c_str(), 0640);
    const std::string older = folder_.Write("out/secrets.txt", "older\r\n");

    // Elsewhere no output is made and an older one is left alone.
    EXPECT_FALSE(ProcessPaths(processor, path, older, Request(0, "pw"), no_yield).written);
    EXPECT_EQ(ReadBytes(older), "older\r\n");
    EXPECT_EQ(ReadBytes(path), secrets);

    // In place the result replaces the file: nothing.
    const FileOutcome outcome = ProcessPaths(processor, path, path, Request(0, "PW"), no_yield);
    EXPECT_TRUE(outcome.written);
    EXPECT_EQ(outcome.bytes_written, 0u);
    EXPECT_EQ(ReadBytes(path), "");
    // Emptying in place keeps the input's mode 0640.
    EXPECT_EQ(PermissionsOf(path), 0640u);
    EXPECT_EQ(folder_.EntryCount(), 2);
  }
}

TEST_F(FileProcessorTest, ReadFailureNamesTheSystemError) {
  FileProcessor processor;
  NoYield no_yield;
  try {
    ProcessPaths(processor, folder_.Path("missing.txt"), folder_.Path("out.txt"), Request(0, "x"),
                 no_yield);
    ADD_FAILURE();
  } catch (const FileError& error) {
    EXPECT_EQ(error.stage(), FileError::Stage::kRead);
    // The message is the system's text for ENOENT alone, with no path added.
    EXPECT_STREQ(error.what(), "No such file or directory");
  }
  // Nothing is created when the input cannot be opened.
  EXPECT_EQ(folder_.EntryCount(), 0);
}

// Counts Yield calls and throws on the call numbered throw_at. The default of -1 is never reached
// by a count that starts at 1, so it never throws.
class CountingYield : public YieldHook {
 public:
  explicit CountingYield(int throw_at = -1) : throw_at_(throw_at) {}
  void Yield() override {
    if (++count == throw_at_) throw std::runtime_error("closed");
  }
  int count = 0;

 private:
  int throw_at_;
};

TEST_F(FileProcessorTest, YieldsEveryFewThousandLinesForOperationsOnText) {
  std::string bytes;
  for (int i = 0; i < 40000; ++i) bytes += "a\n";
  const std::string input = folder_.Write("in.txt", bytes);
  FileProcessor processor;
  for (int operation = 0; operation < 6; ++operation) {
    CountingYield yield;
    ProcessPaths(processor, input, folder_.Path("out.txt"), Request(operation, "b", 2), yield);
    // Text operations 0 to 3 must yield at least once per 4096 lines, which is 9 times for 40000
    // lines; operations 4 and 5 must yield at least once.
    EXPECT_GE(yield.count, operation <= 3 ? 40000 / 4096 : 1) << operation;
  }
}

TEST_F(FileProcessorTest, AbandonedRunLeavesTheTargetAsItWas) {
  std::string bytes;
  for (int i = 0; i < 1000000; ++i) bytes += "line\n";
  const std::string input = folder_.Write("in.txt", bytes);
  const std::string output = folder_.Write("out.txt", "old");
  FileProcessor processor;
  // Throwing from the 400th yield stops the run partway through the million lines.
  CountingYield yield(/*throw_at=*/400);
  EXPECT_THROW(ProcessPaths(processor, input, output, Request(0, "x"), yield), std::runtime_error);
  EXPECT_EQ(ReadBytes(output), "old");
  EXPECT_EQ(folder_.EntryCount(), 2);
}

// Lines of both ends, more than enough for the output to be written by a thread of its own.
std::string LargeInput() {
  std::string bytes;
  // One line in three ends in CR LF; the others end in LF and contain "needle".
  for (int i = 0; i < 400000; ++i) bytes += i % 3 == 0 ? "kept line\r\n" : "a needle line\n";
  return bytes;
}

TEST_F(FileProcessorTest, WritesInTheBackgroundGiveTheSameBytes) {
  const std::string lines = LargeInput();
  // A line dropped after some of its pieces were written, and a late byte that is no
  // UTF-8 and restarts the file in the legacy code page after many writes.
  const std::string long_line = std::string(3000000, 'x') + " needle\n";
  const std::vector<std::string> files = {lines, lines + long_line + lines,
                                          long_line + lines + "\xE4\n"};
  // The two processors differ only in background writes, so the plain one's output is the expected
  // result.
  FileProcessor plain("auto", 4096);
  FileProcessor background("auto", 4096);
  background.WriteLargeOutputsInBackground(true);
  for (const std::string& bytes : files) {
    // With NEEDLE, operations 0, 2 and 5 drop lines, cut text out of lines, and drop empty lines.
    for (const int operation : {0, 2, 5}) {
      const OperationRequest request = Request(operation, "NEEDLE");
      const std::optional<std::string> expected = Stream(plain, bytes, request);
      ASSERT_TRUE(Stream(background, bytes, request) == expected)
          << "op " << operation << " file " << bytes.size();
    }
  }
}

// Keeps a result in memory, and notes the longest Write: the processor's own output buffer
// arrives through Take.
class WriteSizeWriter final : public ResultWriter {
 public:
  explicit WriteSizeWriter(bool copies_writes) : copies_writes_(copies_writes) {}
  void Start() override { started_ = true; }
  // Only Write is measured; buffers handed over through Take are not counted.
  void Write(const char* data, std::size_t size) override {
    longest_write_ = std::max(longest_write_, size);
    Append(data, size);
  }
  // Empties the caller's string after appending its bytes.
  void Take(std::string& bytes) override {
    Append(bytes.data(), bytes.size());
    bytes.clear();
  }
  bool CopiesWrites() const override { return copies_writes_; }
  bool started() const override { return started_; }
  // After Abandon, result() reports no file again.
  void Abandon() override {
    bytes_.clear();
    started_ = false;
  }
  // Drops every byte past size, as when the written pieces of a dropped line are taken back.
  void CutBackTo(std::uint64_t size) override { bytes_.resize(static_cast<std::size_t>(size)); }

  // Gives nullopt when nothing started, matching Stream's no-file result.
  std::optional<std::string> result() const {
    return started_ ? std::optional<std::string>(bytes_) : std::nullopt;
  }
  std::size_t longest_write() const { return longest_write_; }

 private:
  // Any call, even one with zero bytes, marks the result as started.
  void Append(const char* data, std::size_t size) {
    started_ = true;
    bytes_.append(data, size);
  }

  bool copies_writes_;
  bool started_ = false;
  std::string bytes_;
  std::size_t longest_write_ = 0;
};

TEST_F(FileProcessorTest, LongStretchesOfKeptLinesAreWrittenFromWhereTheyWereRead) {
  // Stretches of lines far longer than the threshold, with and without the condition,
  // LF and CR LF, a few blank lines, before and after a line longer than the buffer.
  const auto lines = [](std::string_view text, std::string_view end) {
    std::string stretch;
    for (int i = 0; i < 9000; ++i) {
      stretch += i % 4000 == 17 ? std::string() : std::string(text) + std::to_string(i);
      stretch += end;
    }
    return stretch;
  };
  const std::string plain = lines("plain line ", "\n") + lines("plain line ", "\r\n");
  const std::string hits = lines("needle line ", "\n") + lines("needle line ", "\r\n");
  const std::string long_line = std::string(600000, 'x') + " needle\n";
  const std::vector<std::string> files = {
      plain + hits + plain + "last line",
      std::string(kUtf8Mark) + hits + plain,
      plain + long_line + hits + std::string(600000, 'y') + "\n" + plain,
  };
  const std::size_t threshold = LineOperation::kLongStretch;
  for (const std::string& bytes : files) {
    const std::string input_path = folder_.Write("in.txt", bytes);
    for (const int operation : {0, 1, 4, 5}) {
      OperationRequest request = Request(operation, "NEEDLE", 2);
      request.line_ends = LineEnds::kKeep;
      const std::optional<std::string> model = Model(bytes, request, "auto", "keep").output;
      FileProcessor processor;
      ASSERT_TRUE(Stream(processor, bytes, request) == model) << "op " << operation;
      // Small blocks: every stretch ends with its run, short of the threshold.
      FileProcessor small_blocks("auto", 4096);
      ASSERT_TRUE(Stream(small_blocks, bytes, request) == model) << "op " << operation;
      for (const bool copies_writes : {false, true}) {
        // ProcessInto bypasses ProcessPaths, so this writer receives every Write itself.
        InputFile input(PlaceOf(input_path, FileError::Stage::kRead));
        WriteSizeWriter writer(copies_writes);
        NoYield no_yield;
        processor.ProcessInto(input, writer, request, no_yield);
        ASSERT_TRUE(writer.result() == model) << "op " << operation;
        // A writer that copies every Write gets the bytes gathered as before.
        if (copies_writes) {
          EXPECT_LT(writer.longest_write(), threshold) << "op " << operation;
        } else {
          // A writer that does not copy gets at least one stretch in a single Write straight from
          // the read buffer, at or above the threshold.
          EXPECT_GE(writer.longest_write(), threshold) << "op " << operation;
        }
      }
    }
  }
}

TEST_F(FileProcessorTest, FailedOrStoppedBackgroundWritesLeaveNoTrace) {
  const std::string input = folder_.Write("in.txt", LargeInput());
  const std::string output = folder_.Write("out.txt", "old");
  FileProcessor processor;
  processor.WriteLargeOutputsInBackground(true);

  // A file size limit makes a write fail on the writing thread, as a full disk would.
  signal(SIGXFSZ, SIG_IGN);
  rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit limited = saved;
  // A 1 MiB limit, far below LargeInput's output under operation 5, so the write fails with EFBIG;
  // SIGXFSZ is ignored so that the process survives it.
  limited.rlim_cur = rlim_t{1} << 20;
  setrlimit(RLIMIT_FSIZE, &limited);
  NoYield no_yield;
  try {
    ProcessPaths(processor, input, output, Request(5, ""), no_yield);
    ADD_FAILURE() << "no failure";
  } catch (const FileError& error) {
    EXPECT_EQ(error.stage(), FileError::Stage::kWrite);
    // The failure on the writing thread reaches the caller with its error number.
    EXPECT_EQ(error.error_number(), EFBIG);
  }
  // The limit and the signal are put back before the second run needs to write.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, SIG_DFL);
  EXPECT_EQ(ReadBytes(output), "old");
  EXPECT_EQ(folder_.EntryCount(), 2);

  // Stopped with writes queued.
  CountingYield yield(/*throw_at=*/600);
  EXPECT_THROW(ProcessPaths(processor, input, output, Request(0, "zzz"), yield),
               std::runtime_error);
  EXPECT_EQ(ReadBytes(output), "old");
  EXPECT_EQ(folder_.EntryCount(), 2);
}

// Records what it is told; refuses every target when asked to.
class RecordingGuard final : public TargetGuard {
 public:
  explicit RecordingGuard(bool refuse) : refuse_(refuse) {}
  // Records the path first, then throws a write-stage FileError when refusing.
  void BeforeReplacing(const std::string& output_path, const struct stat&) override {
    calls.push_back("before " + output_path);
    if (refuse_) throw FileError(FileError::Stage::kWrite, "refused");
  }
  void AfterCommit(const std::string& output_path) override {
    calls.push_back("after " + output_path);
  }
  std::vector<std::string> calls;

 private:
  bool refuse_;
};

TEST_F(FileProcessorTest, GuardIsAskedBeforeAnyResultIsPutInPlace) {
  const std::string output = folder_.Write("out.txt", "old");
  // Plain text, and UTF-16 text that takes its own way through the processor.
  for (const std::string& bytes : {std::string("kept\n"), std::string("\xFF\xFEk\0\n\0", 6)}) {
    const std::string input = folder_.Write("in.txt", bytes);
    FileProcessor processor;
    NoYield no_yield;
    RecordingGuard refusing(true);
    // The refusal stops the run: only the before call is made, the old output stays, and no
    // temporary file remains.
    EXPECT_THROW(ProcessPaths(processor, input, output, Request(5, ""), no_yield, &refusing),
                 FileError);
    EXPECT_EQ(refusing.calls, std::vector<std::string>{"before " + output});
    EXPECT_EQ(ReadBytes(output), "old");
    EXPECT_EQ(folder_.EntryCount(), 2);

    RecordingGuard allowing(false);
    ProcessPaths(processor, input, output, Request(5, ""), no_yield, &allowing);
    EXPECT_EQ(allowing.calls, (std::vector<std::string>{"before " + output, "after " + output}));
    EXPECT_NE(ReadBytes(output), "old");
    // Puts back the old content for the next input.
    folder_.Write("out.txt", "old");
  }
}

TEST_F(FileProcessorTest, GuardIsNotAskedAboutANewFile) {
  const std::string input = folder_.Write("in.txt", "kept\n");
  const std::string output = folder_.Path("out.txt");
  FileProcessor processor;
  NoYield no_yield;
  RecordingGuard refusing(true);
  ProcessPaths(processor, input, output, Request(5, ""), no_yield, &refusing);
  // A target that does not yet exist gets no BeforeReplacing call, so even a refusing guard lets
  // it be made, and AfterCommit still runs.
  EXPECT_EQ(refusing.calls, std::vector<std::string>{"after " + output});
  EXPECT_EQ(ReadBytes(output), "kept\r\n");
}

}  // namespace
}  // namespace quendry
