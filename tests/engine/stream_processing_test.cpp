#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/file_error.h"
#include "base/yield_hook.h"
#include "engine/file_processor.h"
#include "fsio/byte_source.h"
#include "fsio/result_writer.h"

namespace quendry {
namespace {

// Keeps what is written; what was published must never be taken back.
class PublishingWriter final : public ResultWriter {
 public:
  void Start() override { started_ = true; }
  void Write(const char* data, std::size_t size) override {
    started_ = true;
    written_.append(data, size);
  }
  bool started() const override { return started_; }
  void Abandon() override {
    EXPECT_EQ(published_, 0u) << "abandoned after publishing";
    written_.clear();
    started_ = false;
  }
  void CutBackTo(std::uint64_t size) override {
    EXPECT_GE(size, published_) << "cut back into what was published";
    written_.resize(static_cast<std::size_t>(size));
  }
  void Publish() override { published_ = written_.size(); }

  std::string published() const { return written_.substr(0, published_); }
  const std::string& written() const { return written_; }

 private:
  std::string written_;
  std::size_t published_ = 0;
  bool started_ = false;
};

// Hands over its parts as they "arrive": a Read gives at most the rest of one part, then
// stalls, except after the last part, which ends the source. Notes what the writer had
// published each time it is asked for a further part.
class StallingSource final : public ByteSource {
 public:
  StallingSource(std::vector<std::string> parts, const PublishingWriter& writer)
      : parts_(std::move(parts)), writer_(writer) {}

  std::size_t Read(char* buffer, std::size_t size) override {
    if (next_ == parts_.size()) {
      stalled_ = false;
      return 0;
    }
    if (given_ == 0 && next_ > 0) published_when_asked_.push_back(writer_.published());
    const std::string& part = parts_[next_];
    const std::size_t count = std::min(size, part.size() - given_);
    std::memcpy(buffer, part.data() + given_, count);
    given_ += count;
    if (given_ == part.size()) {
      ++next_;
      given_ = 0;
    }
    stalled_ = count < size && next_ < parts_.size();
    return count;
  }
  bool stalled() const override { return stalled_; }

  // For each part after the first, what was published when it was asked for.
  const std::vector<std::string>& published_when_asked() const { return published_when_asked_; }

 private:
  std::vector<std::string> parts_;
  const PublishingWriter& writer_;
  std::size_t next_ = 0;
  std::size_t given_ = 0;
  bool stalled_ = false;
  std::vector<std::string> published_when_asked_;
};

struct StreamRun {
  std::vector<std::string> published_when_asked;
  std::string output;
};

StreamRun RunStream(const std::vector<std::string>& parts, const OperationRequest& request,
                    std::size_t block_size = FileProcessor::kBlockSize) {
  FileProcessor processor("auto", block_size);
  PublishingWriter writer;
  StallingSource source(parts, writer);
  NoYield no_yield;
  const FileOutcome outcome = processor.ProcessStream(source, writer, request, no_yield);
  EXPECT_EQ(writer.published(), writer.written()) << "not all published at the end";
  EXPECT_EQ(outcome.bytes_written, writer.written().size());
  return {source.published_when_asked(), writer.written()};
}

OperationRequest Request(Operation operation, std::string condition) {
  return {operation, std::move(condition), 0, LineEnds::kKeep};
}

TEST(StreamProcessingTest, WholeLinesArePublishedBeforeWaitingForMore) {
  const StreamRun run = RunStream({"keep 1\nnoise\n", "keep 2\npart", "ial\n", "last"},
                                  Request(Operation::kRemoveLinesContaining, "NOISE"));
  const std::vector<std::string> expected = {"keep 1\n", "keep 1\nkeep 2\n",
                                             "keep 1\nkeep 2\npartial\n"};
  EXPECT_EQ(run.published_when_asked, expected);
  EXPECT_EQ(run.output, "keep 1\nkeep 2\npartial\nlast");
}

TEST(StreamProcessingTest, LongLineAcrossAStallIsPublishedOnlyWhole) {
  // Far longer than the block and the output's flush size, so its pieces reach the writer.
  const std::string start(700 << 10, 'x');
  const std::string rest(400 << 10, 'x');
  struct Row {
    const char* condition;
    const char* end;  // of the long line
    std::string output;
  };
  const Row rows[] = {
      {"zzz", "\n", "a\n" + start + rest + "\nb\n"},
      {"zzz", "zzz\n", "a\nb\n"},  // cut back once its end shows
  };
  for (const Row& row : rows) {
    const StreamRun run =
        RunStream({"a\n" + start, rest + row.end + "b\n"},
                  Request(Operation::kRemoveLinesContaining, row.condition), std::size_t{64} << 10);
    ASSERT_EQ(run.published_when_asked.size(), 1u);
    EXPECT_EQ(run.published_when_asked[0], "a\n") << row.end;
    EXPECT_TRUE(run.output == row.output) << row.end << ": " << run.output.size() << " bytes";
  }
}

class StreamReadingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* old = getenv("LC_ALL")) saved_locale_ = old;
    setenv("LC_ALL", "de_DE.UTF-8", 1);  // legacy code page windows-1252
  }
  void TearDown() override {
    if (saved_locale_) {
      setenv("LC_ALL", saved_locale_->c_str(), 1);
    } else {
      unsetenv("LC_ALL");
    }
  }

 private:
  std::optional<std::string> saved_locale_;
};

TEST_F(StreamReadingTest, ReadingIsDecidedByTheFirstPartAndNeverRevised) {
  const OperationRequest remove_u_umlaut = Request(Operation::kRemoveLinesContaining, "ü");
  struct Row {
    std::vector<std::string> parts;
    std::string output;
  };
  const Row rows[] = {
      // UTF-8 first: a later windows-1252 ü is no ü.
      {{"Gr\xC3\xBC\xC3\x9F\n", "\xFC\nx\n"}, "\xFC\nx\n"},
      // windows-1252 first: a later UTF-8 ü is two other letters.
      {{"\xFC\n", "Gr\xC3\xBC\n"}, "Gr\xC3\xBC\n"},
      // A character the stall cuts short is no reason to leave UTF-8.
      {{"ab\n\xC3", "\xBC\n\xFC\n"}, "ab\n\xFC\n"},
      // UTF-16 by its mark; a unit cut in two waits for its other byte.
      {{std::string("\xFF\xFE\xFC\0\n", 5), std::string("\0b\0\n\0", 5)},
       std::string("\xFF\xFE"
                   "b\0\n\0",
                   6)},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(RunStream(row.parts, remove_u_umlaut).output, row.output) << row.parts[0];
  }
}

TEST_F(StreamReadingTest, ByteOrderMarkCutByAStallIsWaitedFor) {
  // Read as a mark, the UTF-8 one is a signature: the line after it is blank.
  EXPECT_EQ(RunStream({"\xEF", "\xBB\xBF\n"}, Request(Operation::kRemoveBlankLines, "")).output,
            "");
  EXPECT_EQ(RunStream({"\xFF", std::string("\xFE"
                                           "a\0\n\0",
                                           5)},
                      Request(Operation::kRemoveBlankLines, ""))
                .output,
            std::string("\xFF\xFE"
                        "a\0\n\0",
                        6));
}

TEST_F(StreamReadingTest, BinaryStartIsRefusedBeforeAnythingIsWritten) {
  FileProcessor processor;
  PublishingWriter writer;
  StallingSource source({std::string("PK\3\4\0\0\n", 7), "text\n"}, writer);
  NoYield no_yield;
  EXPECT_THROW(
      processor.ProcessStream(source, writer, Request(Operation::kRemoveBlankLines, ""), no_yield),
      FileError);
  EXPECT_FALSE(writer.started());
}

}  // namespace
}  // namespace quendry
