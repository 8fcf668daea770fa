// The wildcard matcher against a plain recursive matcher over folded characters.
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "filelist/wildcard.h"

namespace {

// Both texts are capped at 64 bytes. The folded sequences are then no longer, so the memo has at
// most 65 × 65 cells.
constexpr std::size_t kMaxLength = 64;
// Bytes outside valid UTF-8 are kept apart from every character.
constexpr std::int32_t kByteBase = 0x200000;

// Each valid code point is folded with ICU default case folding. A bad sequence gives each of its
// bytes offset by kByteBase, so both sides fold identically.
std::vector<std::int32_t> Folded(std::string_view text) {
  std::vector<std::int32_t> chars;
  const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  for (std::int32_t i = 0; i < length;) {
    const std::int32_t start = i;
    UChar32 c;
    U8_NEXT(s, i, length, c);
    if (c >= 0) {
      chars.push_back(u_foldCase(c, U_FOLD_CASE_DEFAULT));
    } else {
      for (std::int32_t b = start; b < i; ++b) chars.push_back(kByteBase + s[b]);
    }
  }
  return chars;
}

// memo: 0 unknown, 1 no, 2 yes.
bool Match(const std::vector<std::int32_t>& text, std::size_t t,
           const std::vector<std::int32_t>& wild, std::size_t w, std::vector<char>& memo) {
  // The memo holds one cell per pair with t ≤ text size and w ≤ wild size, laid out row by row, so
  // each state is worked out once despite '*' branching.
  char& known = memo[t * (wild.size() + 1) + w];
  if (known != 0) return known == 2;
  bool result;
  if (w == wild.size()) {
    result = t == text.size();
  } else if (wild[w] == '*') {
    // '*' either matches nothing and moves on in the pattern, or takes one character and stays at
    // the star.
    result =
        Match(text, t, wild, w + 1, memo) || (t < text.size() && Match(text, t + 1, wild, w, memo));
  } else {
    result = t < text.size() && (wild[w] == '?' || wild[w] == text[t]) &&
             Match(text, t + 1, wild, w + 1, memo);
  }
  known = result ? 2 : 1;
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t split = std::min<std::size_t>(data[0], rest.size());
  const std::string_view pattern = rest.substr(0, split);
  const std::string_view name = rest.substr(split);
  if (pattern.size() > kMaxLength || name.size() > kMaxLength) return 0;

  const std::vector<std::int32_t> text = Folded(name);
  const std::vector<std::int32_t> wild = Folded(pattern);
  std::vector<char> memo((text.size() + 1) * (wild.size() + 1));
  // "*.*" is expected to match every name, even one without a dot, so the reference treats it
  // apart.
  const bool expected = pattern == "*.*" || Match(text, 0, wild, 0, memo);
  if (quendry::MatchesWildcard(name, pattern) != expected) {
    std::fprintf(stderr, "MatchesWildcard mismatch\n");
    std::abort();
  }
  return 0;
}
