#include "text/utf8_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quendry {
namespace {

struct DecoderCase {
  std::string converter;
  std::string bytes;
  std::string utf8;
};

// Decoded whole, and cut in two at every place, a character straddling the cut.
TEST(Utf8DecoderTest, DecodesTheSameWhereverThePiecesEnd) {
  const std::vector<DecoderCase> cases = {
      {"", "caf\xC3\xA9\n", "caf\xC3\xA9\n"},
      {"windows-1252", "caf\xE9 \x80\n", "caf\xC3\xA9 \xE2\x82\xAC\n"},
      // A pair of surrogates, then a lone low one, and a lone high one cut short with the
      // last odd byte: one U+FFFD for each that is not a character.
      {"UTF-16LE",
       std::string("a\0=\xD8\0\xDE\n\0\0\xDC"
                   "b\0\0\xD8",
                   14) +
           "c",
       "a\xF0\x9F\x98\x80\n\xEF\xBF\xBD"
       "b\xEF\xBF\xBD"},
      {"UTF-16BE", std::string("\0a\xD8=\xDE\0", 6), "a\xF0\x9F\x98\x80"},
  };
  for (const DecoderCase& test : cases) {
    SCOPED_TRACE(test.converter);
    for (std::size_t cut = 0; cut <= test.bytes.size(); ++cut) {
      Utf8Decoder decoder(test.converter);
      std::string out;
      decoder.Decode(test.bytes.data(), cut, false, out);
      decoder.Decode(test.bytes.data() + cut, test.bytes.size() - cut, true, out);
      EXPECT_EQ(out, test.utf8) << "cut at " << cut;
    }
  }
}

}  // namespace
}  // namespace quendry
