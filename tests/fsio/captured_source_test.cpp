#include "fsio/captured_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>

namespace quendry {
namespace {

// Hands out its text in reads of at most `step` bytes and counts what it handed out.
class CountingSource final : public ByteSource {
 public:
  explicit CountingSource(std::string text) : text_(std::move(text)) {}

  std::size_t Read(char* buffer, std::size_t size) override {
    const std::size_t n = std::min(size, text_.size() - position_);
    std::memcpy(buffer, text_.data() + position_, n);
    position_ += n;
    handed_out += n;
    return n;
  }

  std::size_t handed_out = 0;

 private:
  std::string text_;
  std::size_t position_ = 0;
};

std::string ReadAll(ByteSource& source, std::size_t block) {
  std::string all;
  std::string buffer(block, '\0');
  while (const std::size_t got = source.Read(buffer.data(), buffer.size())) {
    all.append(buffer.data(), got);
    if (got < block) break;
  }
  return all;
}

std::string Text(std::size_t size) {
  std::string text(size, '\0');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i % 26);
  return text;
}

TEST(CapturedSourceTest, ReadingAgainTakesNothingMoreFromTheSource) {
  // Small enough to be held, and large enough to be kept in a temporary file.
  for (const std::size_t size : {std::size_t{1000}, std::size_t{9} << 20}) {
    const std::string text = Text(size);
    CountingSource source(text);
    CapturedSource captured(source);
    EXPECT_EQ(ReadAll(captured, 4096), text);
    captured.Rewind();
    EXPECT_EQ(ReadAll(captured, 65536), text);
    captured.Rewind();
    EXPECT_EQ(ReadAll(captured, 333), text);
    EXPECT_EQ(source.handed_out, size);
  }
}

TEST(CapturedSourceTest, AReadingStoppedEarlyGoesOnInTheSourceAndFillsEachRead) {
  const std::string text = Text(100000);
  CountingSource source(text);
  CapturedSource captured(source);
  std::string start(1000, '\0');
  ASSERT_EQ(captured.Read(start.data(), start.size()), start.size());
  captured.Rewind();
  // One read crosses from what was kept into what the source still holds.
  std::string buffer(5000, '\0');
  ASSERT_EQ(captured.Read(buffer.data(), buffer.size()), buffer.size());
  EXPECT_EQ(buffer, text.substr(0, buffer.size()));
  EXPECT_EQ(buffer + ReadAll(captured, 4096), text);
  EXPECT_EQ(source.handed_out, text.size());
}

}  // namespace
}  // namespace quendry
