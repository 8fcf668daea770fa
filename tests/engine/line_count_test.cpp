#include "engine/line_count.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace quendry {
namespace {

TEST(LineCountTest, CountsEveryLfAndAnUnendedLastLineAtAnyLengthAndOffset) {
  std::mt19937 random(20261213);
  // All LFs, to fill every byte counter of the sixteen- and thirty-two-byte steps; then
  // runs long enough to be summed many times.
  std::string bytes(20100, '\n');
  for (std::size_t i = 10000; i < bytes.size(); ++i) bytes[i] = "\n\ra"[random() % 3];
  for (const std::size_t length :
       {0, 1, 15, 16, 17, 31, 32, 33, 4079, 4080, 4081, 4096, 8159, 8160, 8161, 9999, 10000}) {
    for (const std::size_t offset : {0, 1, 7, 10000, 10003}) {
      const char* begin = bytes.data() + offset;
      const char* end = begin + length;
      const auto expected = static_cast<std::uint64_t>(std::count(begin, end, '\n')) +
                            (length > 0 && end[-1] != '\n' ? 1 : 0);
      EXPECT_EQ(LinesIn(begin, end), expected) << length << " at " << offset;
    }
  }
}

}  // namespace
}  // namespace quendry
