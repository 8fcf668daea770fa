#include "fsio/background_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <string>

#include "base/file_error.h"

namespace quendry {
namespace {

// Keeps what it is given in memory; the write numbered fail_at fails as a full disk does,
// abandoning what was written, as the file writer does.
class MemoryWriter final : public ResultWriter {
 public:
  explicit MemoryWriter(int fail_at = -1) : fail_at_(fail_at) {}
  void Start() override { started_ = true; }
  void Write(const char* data, std::size_t size) override {
    if (++writes_ == fail_at_) {
      Abandon();
      throw FileError::FromErrno(FileError::Stage::kWrite, ENOSPC);
    }
    started_ = true;
    bytes.append(data, size);
  }
  bool started() const override { return started_; }
  void Abandon() override {
    bytes.clear();
    started_ = false;
  }
  void CutBackTo(std::uint64_t size) override { bytes.resize(size); }

  std::string bytes;

 private:
  int fail_at_;
  int writes_ = 0;
  bool started_ = false;
};

// The same random run of writes, cut-backs and restarts, as both writers get it.
void RandomRun(ResultWriter& writer, unsigned seed) {
  std::mt19937 random(seed);
  std::size_t size = 0;
  for (int step = 0; step < 400; ++step) {
    const auto kind = random() % 10;
    if (kind == 0 && size > 0) {
      size = random() % size;
      writer.CutBackTo(size);
    } else if (kind == 1 && step % 50 == 0) {
      writer.Abandon();
      size = 0;
    } else {
      std::string bytes(random() % 3000, static_cast<char>('a' + step % 26));
      size += bytes.size();
      if (kind % 2 == 0) {
        writer.Take(bytes);
        EXPECT_TRUE(bytes.empty());
      } else {
        writer.Write(bytes.data(), bytes.size());
      }
    }
  }
}

TEST(BackgroundWriterTest, GivesTheTargetTheSameBytesAsWritingDirectly) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    MemoryWriter direct;
    RandomRun(direct, seed);
    MemoryWriter target;
    BackgroundWriter background(target);
    RandomRun(background, seed);
    background.Drain();
    ASSERT_EQ(target.bytes, direct.bytes) << seed;
    EXPECT_EQ(background.started(), direct.started()) << seed;
  }
}

// A caller's buffer that once grew past the others (a long line) must not make the
// buffers that go round grow on every hand-over.
TEST(BackgroundWriterTest, HandedOverBuffersStayAsLargeAsTheirBytes) {
  MemoryWriter target;
  BackgroundWriter background(target);
  std::string out;
  std::size_t largest = 0;
  for (int flush = 0; flush < 200; ++flush) {
    if (flush == 3) {
      // A little more room than the buffer that went round before it.
      std::string grown;
      grown.reserve(out.capacity() + 100);
      out.swap(grown);
    }
    out.append(1000, 'x');
    largest = std::max(largest, out.capacity());
    background.Take(out);
    ASSERT_LE(out.capacity(), largest) << flush;
  }
  background.Drain();
  EXPECT_EQ(target.bytes.size(), std::size_t{200 * 1000});
}

TEST(BackgroundWriterTest, FailedWriteIsThrownLaterAndNothingAfterItIsWritten) {
  MemoryWriter target(/*fail_at=*/3);
  BackgroundWriter background(target);
  const auto write_until_thrown = [&] {
    for (int i = 0; i < 100; ++i) background.Write("abc", 3);
  };
  try {
    write_until_thrown();
    background.Drain();
    FAIL() << "no failure";
  } catch (const FileError& error) {
    EXPECT_EQ(error.stage(), FileError::Stage::kWrite);
    EXPECT_EQ(error.error_number(), ENOSPC);
  }
  EXPECT_THROW(background.Drain(), FileError);
  EXPECT_THROW(background.Write("x", 1), FileError);
  EXPECT_FALSE(background.started());
  EXPECT_EQ(target.bytes, "");
}

}  // namespace
}  // namespace quendry
