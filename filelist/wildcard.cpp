/*
 * Matches UTF-8 names against "*" and "?" patterns without regard to case. FoldedChars turns the
 * name and the pattern into case-folded code points. MatchesWildcard then compares the two
 * sequences with a greedy scan.
 */
#include "filelist/wildcard.h"

#include <unicode/uchar.h>

#include <vector>

#include "text/utf8.h"

namespace quendry {
namespace {

// Invalid bytes are kept apart from every code point so they only match themselves.
constexpr char32_t kInvalidByteBase = 0x110000;

std::vector<char32_t> FoldedChars(std::string_view text) {
  std::vector<char32_t> chars;
  chars.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const Utf8Unit c = DecodeUtf8(text, pos);
    // An invalid byte is shifted above U+10FFFF, so byte 0xFF becomes 0x1100FF, which no code
    // point can equal.
    chars.push_back(c.valid() ? static_cast<char32_t>(u_foldCase(c.code_point, U_FOLD_CASE_DEFAULT))
                              : kInvalidByteBase + static_cast<unsigned char>(text[pos]));
    pos += c.length;
  }
  return chars;
}

}  // namespace

bool MatchesWildcard(std::string_view name, std::string_view pattern) {
  // This lets "*.*" match a name that has no dot.
  if (pattern == "*.*") pattern = "*";
  const std::vector<char32_t> text = FoldedChars(name);
  const std::vector<char32_t> wild = FoldedChars(pattern);

  // Greedy scan that backtracks to the last "*" on a mismatch.
  std::size_t t = 0;
  std::size_t w = 0;
  std::size_t star = wild.size();
  std::size_t star_text = 0;
  while (t < text.size()) {
    if (w < wild.size() && wild[w] == U'*') {
      star = w++;
      star_text = t;
    } else if (w < wild.size() && (wild[w] == U'?' || wild[w] == text[t])) {
      ++w;
      ++t;
    } else if (star != wild.size()) {
      // Retry with the last "*" absorbing one more character. For "*b" against "ab", "b" first
      // fails on 'a', and the retry matches 'b'.
      w = star + 1;
      t = ++star_text;
    } else {
      return false;
    }
  }
  while (w < wild.size() && wild[w] == U'*') ++w;
  // Stars left at the end of the pattern match the empty rest of the name.
  return w == wild.size();
}

}  // namespace quendry
