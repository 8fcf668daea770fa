// Scrambling any text without NUL comes back unchanged, and never holds a NUL itself.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "samples/scramble.h"

namespace {

void Fail(const char* what) {
  std::fprintf(stderr, "scramble: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An empty input has no length byte to read.
  if (size < 1) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  // The first byte is the key length, capped at what follows. The key comes next and the rest is
  // the text; e.g. bytes 3, k, e, y, x give the key "key" and the text "x".
  const std::size_t key_size = std::min<std::size_t>(data[0], rest.size());
  const std::string_view key = rest.substr(0, key_size);
  const std::string_view text = rest.substr(key_size);
  quendry::NoYield no_yield;
  std::string scrambled;
  try {
    scrambled = quendry::ScrambleText(text, key, no_yield);
  } catch (const std::invalid_argument&) {
    // Refusal is right only for an empty key or a text holding a NUL.
    if (!key.empty() && text.find('\0') == std::string_view::npos) Fail("refused a fit text");
    return 0;
  }
  if (key.empty() || text.find('\0') != std::string_view::npos) Fail("took an unfit text");
  // A scramble must keep the length and hold no NUL.
  if (scrambled.size() != text.size() || scrambled.find('\0') != std::string::npos) {
    Fail("scrambled text");
  }
  if (quendry::UnscrambleText(scrambled, key, no_yield) != text) Fail("round trip");
  return 0;
}
