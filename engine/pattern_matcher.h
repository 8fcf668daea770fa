#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/letter_case.h"
#include "engine/text_matcher.h"
#include "text/code_page.h"

struct pcre2_real_code_8;
struct pcre2_real_match_data_8;
struct pcre2_real_match_context_8;
struct pcre2_real_jit_stack_8;

namespace quendry {

// A pattern that cannot be compiled; what() is PCRE2's message and where it stopped.
class PatternError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// A pattern that gave up on a line, its match limit reached.
struct PatternGaveUp {
  const char* line;  // where the line starts
};

// The failure of a file a pattern gave up on, naming the line (counted from 1).
class PatternTooComplex : public std::runtime_error {
 public:
  explicit PatternTooComplex(std::uint64_t line_number)
      : std::runtime_error("pattern too complex for line " + std::to_string(line_number)) {}
};

// Condition texts that are PCRE2 patterns, each line matched on its own without its line
// end (^ and $ are the line's ends): a line holds the condition when some pattern matches
// in it, the leftmost match counting, the longest of those starting together. Compiled
// once, just in time where the machine allows. Text in a code page is decoded to UTF-8
// for matching and the matches mapped back to its bytes; UTF-8 text is matched as it
// stands, bytes that are no UTF-8 matching nothing. Finding throws PatternGaveUp when
// a pattern backtracks past its limit.
class PatternMatcher : public TextMatcher {
 public:
  // empty_matches: whether an empty match is an occurrence (whether a line holds the
  // condition), or only non-empty ones count (cutting and keeping text).
  // code_page: the text's, or null for UTF-8 and text decoded from UTF-16.
  // replacement: what replaces a match, $$ standing for $ and $N, ${N}, $NAME and ${NAME}
  // for a group of the pattern that matched (nothing when it took no part); or null.
  // Throws PatternError naming the first pattern that cannot be compiled or whose groups
  // the replacement names wrongly, ReplacementNotWritable when the code page cannot
  // write the replacement's own text.
  PatternMatcher(const std::vector<std::string>& patterns_utf8, LetterCase letter_case,
                 bool empty_matches, const CodePage* code_page,
                 const std::string* replacement_utf8 = nullptr);
  ~PatternMatcher() override;
  PatternMatcher(const PatternMatcher&) = delete;
  PatternMatcher& operator=(const PatternMatcher&) = delete;

  // Throws PatternError when the pattern cannot be compiled, or names groups of it the
  // replacement (when given) names wrongly.
  static void Check(std::string_view pattern_utf8, const std::string* replacement_utf8 = nullptr);
  // A pattern that matches just the literal text.
  static std::string Quote(std::string_view literal_utf8);

  Hit Find(const char* from, const char* end) const override {
    return FindInLines(from, from, end);
  }
  Hit FindInLines(const char* line_begin, const char* from, const char* end) const override;
  std::size_t max_length() const override { return kUnbounded; }
  void AppendReplacement(std::string& out) const override;

 private:
  // A piece of the replacement: bytes, or a group's match.
  struct Piece {
    std::string bytes;
    int group = -1;  // -1: the bytes
  };
  struct Compiled {
    pcre2_real_code_8* code;
    pcre2_real_match_data_8* match_data;
    std::vector<Piece> replacement;
  };

  // The leftmost-longest match in subject at or after start, as offsets; false for none.
  bool MatchInLine(const char* subject, std::size_t length, std::size_t start,
                   std::size_t& match_begin, std::size_t& match_end) const;
  void Release();
  // The line's text as UTF-8 in decoded_, with where each of its bytes came from.
  void Decode(const char* line, const char* content_end) const;

  std::vector<Compiled> patterns_;
  // The last match: its pattern, the text it was matched in, and the line it came from.
  mutable const Compiled* matched_ = nullptr;
  mutable const char* matched_subject_ = nullptr;
  mutable const char* matched_line_ = nullptr;
  std::uint32_t match_options_;
  const CodePage* code_page_;
  pcre2_real_match_context_8* match_context_ = nullptr;
  pcre2_real_jit_stack_8* jit_stack_ = nullptr;
  // A code page's line decoded: the UTF-8 text, and for each of its bytes and its end, the
  // offset of the line's byte it came from.
  mutable std::string decoded_;
  mutable std::vector<std::size_t> source_offsets_;
};

}  // namespace quendry
