#include "text/utf16_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace quendry {
namespace {

// Arbitrary bytes, heavy in surrogates, line ends and NUL so that units of every kind
// and cut pairs turn up.
std::string RandomBytes(std::mt19937& random, std::size_t size) {
  static constexpr char kBytes[] = {'\0',   '\n',   '\r',   'a',    '\xD8', '\xDC', '\xDB',
                                    '\xDF', '\x01', '\x7F', '\x80', '\xFF', '\x07', '\x00'};
  std::string bytes;
  for (std::size_t i = 0; i < size; ++i) bytes.push_back(kBytes[random() % sizeof kBytes]);
  return bytes;
}

TEST(Utf16BytesTest, DecodingThenEncodingGivesBackEveryUnit) {
  std::mt19937 random(7);
  for (const bool big_endian : {false, true}) {
    for (int round = 0; round < 2000; ++round) {
      const std::string bytes = RandomBytes(random, random() % 24);
      const Utf16Decoder decoder(big_endian);
      std::string decoded;
      // Cut into blocks anywhere: what a block leaves waits for the next.
      std::string waiting;
      std::size_t read = 0;
      for (bool at_end = false; !at_end;) {
        const std::size_t size = std::min<std::size_t>(1 + random() % 5, bytes.size() - read);
        waiting += bytes.substr(read, size);
        read += size;
        at_end = read == bytes.size();
        std::string block(Utf16Decoder::Room(waiting.size()), '\0');
        const Utf16Decoder::Decoded taken =
            decoder.Decode(waiting.data(), waiting.data() + waiting.size(), at_end, block.data());
        decoded.append(block.data(), taken.end);
        waiting.erase(0, static_cast<std::size_t>(taken.stop - waiting.data()));
      }
      // A last byte that completes no unit is no text: it is left over.
      ASSERT_EQ(waiting, bytes.substr(bytes.size() & ~std::size_t{1}));
      // A line end stays the byte it was, and no other unit gives it.
      std::size_t line_ends = 0;
      for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
        const char high = bytes[at + (big_endian ? 0 : 1)];
        const char low = bytes[at + (big_endian ? 1 : 0)];
        line_ends += high == '\0' && (low == '\n' || low == '\r') ? 1 : 0;
      }
      EXPECT_EQ(static_cast<std::size_t>(std::count_if(
                    decoded.begin(), decoded.end(), [](char c) { return c == '\n' || c == '\r'; })),
                line_ends);
      // Encoded back in pieces cut anywhere, the bytes are those read.
      Utf16Encoder encoder(big_endian);
      std::string encoded;
      for (std::size_t at = 0; at < decoded.size();) {
        const std::size_t size = std::min<std::size_t>(1 + random() % 4, decoded.size() - at);
        encoder.Encode(std::string_view(decoded).substr(at, size), encoded);
        at += size;
      }
      ASSERT_EQ(encoded + waiting, bytes) << round;
    }
  }
}

TEST(Utf16BytesTest, EncoderForgetsACharacterCutShortWhenReset) {
  Utf16Encoder encoder(false);
  std::string encoded;
  encoder.Encode("\xC3", encoded);
  encoder.Reset();
  encoder.Encode("a", encoded);
  EXPECT_EQ(encoded, std::string("a\0", 2));
}

}  // namespace
}  // namespace quendry
