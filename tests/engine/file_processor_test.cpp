#include "engine/file_processor.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/apply_operation.h"
#include "engine/file_error.h"
#include "engine/line_splitter.h"
#include "engine/operation.h"
#include "engine/text_encoding.h"
#include "tests/engine/temp_folder.h"

namespace quendry {
namespace {

// The output of the whole-file model: line array, operation, kept lines joined with CR LF.
std::optional<std::string> ModelOutput(const std::string& bytes, const OperationRequest& request,
                                       std::string_view encoding) {
  NoYield no_yield;
  const std::vector<std::string> kept =
      ApplyOperation(request.operation_text, SplitLines(bytes), request.condition,
                     request.line_number, TextEncoding(encoding).ForFile(bytes), no_yield);
  if (kept.empty()) return std::nullopt;
  std::string text;
  for (const std::string& line : kept) text += line + "\r\n";
  return text;
}

OperationRequest Request(int operation, std::string_view condition, std::int16_t n = 0) {
  return {kOperationTexts[static_cast<std::size_t>(operation)], condition, n};
}

class FileProcessorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = getenv("LC_ALL");
    if (old != nullptr) saved_locale_ = old;
    setenv("LC_ALL", "de_DE.UTF-8", 1);
  }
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
    const FileOutcome outcome = processor.Process(input, output, request, no_yield);
    EXPECT_EQ(outcome.bytes_read, bytes.size());
    std::optional<std::string> result;
    if (access(output.c_str(), F_OK) == 0) {
      result = ReadBytes(output);
      EXPECT_EQ(outcome.bytes_written, result->size());
      unlink(output.c_str());
    }
    EXPECT_EQ(outcome.written, result.has_value());
    EXPECT_EQ(folder_.EntryCount(), 1) << "a temporary file was left";
    return result;
  }

  TempFolder folder_;
  std::optional<std::string> saved_locale_;
};

TEST_F(FileProcessorTest, LineEndsAndKeptBytes) {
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
      {"\xEF\xBB\xBFline1\nline2\n", Request(4, "x", 1), "line2\r\n"},
      {"a\r\r\nb\rc\n", Request(3, "\r"), "\r\r\n\r\r\n"},
      {"a\r\n", Request(1, "\r"), std::nullopt},  // the CR of CR LF is no character
      {"ab\ncd\n", Request(1, "b\nc"), std::nullopt},
      {std::string("x\0y\x80\xFF\n", 6), Request(2, "X"), std::string("\0y\x80\xFF\r\n", 6)},
      {"<ITEM id=1/>\n<b/>\n", Request(2, "Item"), "< id=1/>\r\n<b/>\r\n"},
      {"Gr\xC3\x9C\xC3\x9F\n\xC3\xBC\n", Request(1, "ü"), "Gr\xC3\x9C\xC3\x9F\r\n\xC3\xBC\r\n"},
      {"Gr\xDC\xDF\n\xFC\n-\n", Request(0, "ü"), "-\r\n"},  // not UTF-8: windows-1252
  };
  for (const auto& c : kCases) {
    for (const std::size_t block_size :
         {std::size_t{1}, std::size_t{3}, FileProcessor::kBlockSize}) {
      FileProcessor processor("auto", block_size);
      EXPECT_EQ(Stream(processor, c.bytes, c.request), c.output)
          << "'" << c.bytes << "' " << c.request.operation_text << " block " << block_size;
    }
    EXPECT_EQ(ModelOutput(c.bytes, c.request, "auto"), c.output) << c.bytes;
  }
}

TEST_F(FileProcessorTest, StreamingMatchesTheWholeFileModel) {
  static constexpr char kAlphabet[] = {'a',  'A',    'b',    '\r',   '\n',
                                       '\0', '\xC3', '\xA4', '\xE4', '\xC4'};
  static constexpr const char* kNeedlePieces[] = {"a", "A", "b", "ä", "Ä", "\r", "\xE4", "ab"};
  std::mt19937 random(20261212);
  const auto pick = [&](int size) {
    return static_cast<std::size_t>(random() % static_cast<unsigned>(size));
  };

  for (const char* encoding : {"windows-1252", "utf-8", "auto"}) {
    for (const std::size_t block_size :
         {std::size_t{1}, std::size_t{2}, std::size_t{5}, std::size_t{16}, std::size_t{64},
          FileProcessor::kBlockSize}) {
      FileProcessor processor(encoding, block_size);
      for (int round = 0; round < 300; ++round) {
        std::string bytes;
        const std::size_t length = pick(round % 2 == 0 ? 40 : 160);
        for (std::size_t i = 0; i < length; ++i) bytes.push_back(kAlphabet[pick(sizeof kAlphabet)]);
        std::string condition;
        for (std::size_t i = 1 + pick(2); i > 0; --i)
          condition += kNeedlePieces[pick(std::size(kNeedlePieces))];
        const OperationRequest request =
            Request(static_cast<int>(pick(6)), condition, static_cast<std::int16_t>(pick(8)) - 1);
        ASSERT_EQ(Stream(processor, bytes, request), ModelOutput(bytes, request, encoding))
            << encoding << " block " << block_size << " op " << request.operation_text
            << " condition '" << condition << "' bytes '" << bytes << "'";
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
  const std::string late_hit = repeated("\xC3\xA4x", 400000) +
                               "N\xC3\x84"
                               "EdLe" +
                               "tail\r";
  const std::string no_hit = repeated("ab\r", 500000);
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
  };
  for (const char* encoding : {"auto", "utf-8", "windows-1252"}) {
    for (const std::size_t block_size : {std::size_t{4096}, FileProcessor::kBlockSize}) {
      FileProcessor processor(encoding, block_size);
      for (const std::string& bytes : files) {
        for (int operation = 0; operation < 6; ++operation) {
          const OperationRequest request = Request(operation,
                                                   "n\xC3\xA4"
                                                   "edle",
                                                   2);
          ASSERT_TRUE(Stream(processor, bytes, request) == ModelOutput(bytes, request, encoding))
              << encoding << " block " << block_size << " op " << operation << " file "
              << bytes.size();
        }
      }
    }
  }
}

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
  processor.Process(path, path, Request(0, "DROP"), no_yield);
  EXPECT_EQ(ReadBytes(path), "keep\r\n");
  EXPECT_EQ(folder_.EntryCount(), 1);
}

TEST_F(FileProcessorTest, ReadFailureNamesTheSystemError) {
  FileProcessor processor;
  NoYield no_yield;
  try {
    processor.Process(folder_.Path("missing.txt"), folder_.Path("out.txt"), Request(0, "x"),
                      no_yield);
    ADD_FAILURE();
  } catch (const FileError& error) {
    EXPECT_EQ(error.stage(), FileError::Stage::kRead);
    EXPECT_STREQ(error.what(), "No such file or directory");
  }
  EXPECT_EQ(folder_.EntryCount(), 0);
}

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
    processor.Process(input, folder_.Path("out.txt"), Request(operation, "b", 2), yield);
    EXPECT_GE(yield.count, operation <= 3 ? 40000 / 4096 : 1) << operation;
  }
}

TEST_F(FileProcessorTest, AbandonedRunLeavesTheTargetAsItWas) {
  std::string bytes;
  for (int i = 0; i < 1000000; ++i) bytes += "line\n";
  const std::string input = folder_.Write("in.txt", bytes);
  const std::string output = folder_.Write("out.txt", "old");
  FileProcessor processor;
  CountingYield yield(/*throw_at=*/400);
  EXPECT_THROW(processor.Process(input, output, Request(0, "x"), yield), std::runtime_error);
  EXPECT_EQ(ReadBytes(output), "old");
  EXPECT_EQ(folder_.EntryCount(), 2);
}

}  // namespace
}  // namespace quendry
