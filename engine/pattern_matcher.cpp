/*
 * Compiles a list of PCRE2 patterns in UTF mode and finds the leftmost, longest match among them,
 * one line at a time. Each pattern gets its own code and match data, plus an optional replacement
 * split into literal pieces and group references. FindInLines splits the text at LF, dropping a CR
 * just before it. UTF-8 lines are matched as they stand; a code page's line is first decoded into
 * decoded_, with source_offsets_ mapping each decoded byte back to the line's bytes. A successful
 * MatchInLine records the pattern, subject and line in mutable fields, and AppendReplacement reads
 * them, so it must follow the find whose hit it replaces. Release frees the codes, match data,
 * match context and JIT stack, from the destructor or when construction throws.
 */
#include "engine/pattern_matcher.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

#include "engine/replacement_text.h"

namespace quendry {
namespace {

// Enough for any pattern that does not backtrack without end, on lines of any length; the
// ones that do give up within a fraction of a second.
constexpr std::uint32_t kMatchLimit = 10'000'000;
// The JIT stack starts at 32 KiB and grows as PCRE2 needs, up to 1 MiB; a match that needs more
// returns a negative result, which MatchInLine turns into PatternGaveUp.
constexpr std::size_t kJitStackStart = std::size_t{32} << 10;
constexpr std::size_t kJitStackMost = std::size_t{1} << 20;
// Stands for any byte the code page maps to no character (CodePointOf below 0).
constexpr std::int32_t kReplacementCharacter = 0xFFFD;

std::uint32_t CompileOptions(LetterCase letter_case) {
  // UCP makes \w, \d and case folding follow Unicode; MATCH_INVALID_UTF lets a line with malformed
  // UTF-8 be searched without error, the bad bytes matching nothing.
  std::uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
  if (letter_case == LetterCase::kIgnored) options |= PCRE2_CASELESS;
  return options;
}

pcre2_code* Compile(std::string_view pattern, std::uint32_t options) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  // The pattern is passed with its length, so it need not end in NUL; the caller owns the returned
  // code and must free it with pcre2_code_free.
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                   options, &error, &offset, nullptr);
  if (code != nullptr) return code;
  PCRE2_UCHAR message[256];
  // A message longer than the buffer is cut short to fit.
  pcre2_get_error_message(error, message, sizeof message);
  throw PatternError(std::string(reinterpret_cast<const char*>(message)) + " at offset " +
                     std::to_string(offset) + " of '" + std::string(pattern) + "'");
}

// The end of the line content that starts at line: before its LF, or CR LF; end when it
// has none there.
const char* ContentEnd(const char* line, const char* end, const char** next) {
  const auto* lf =
      static_cast<const char*>(std::memchr(line, '\n', static_cast<std::size_t>(end - line)));
  if (lf == nullptr) {
    *next = end;
    return end;
  }
  *next = lf + 1;
  // A CR is dropped only just before the LF: for "ab\r\n" the content is "ab" and next points past
  // the LF; a CR anywhere else stays in the content.
  return lf > line && lf[-1] == '\r' ? lf - 1 : lf;
}

[[noreturn]] void ThrowBadReplacement(std::string_view what, std::string_view pattern) {
  throw PatternError("replacement: " + std::string(what) + " of '" + std::string(pattern) + "'");
}

bool IsNameCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// The groups and text of a replacement for matches of code, in order: a group's number,
// or -1 for text.
std::vector<std::pair<int, std::string>> ReplacementParts(std::string_view replacement,
                                                          const pcre2_code* code,
                                                          std::string_view pattern) {
  std::uint32_t groups = 0;
  // Group 0, the whole match, is always valid; numbered references may go up to this count.
  pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &groups);
  std::vector<std::pair<int, std::string>> parts;
  // Adjacent text is merged into one piece, so "a$$b" becomes the single text part "a$b".
  const auto add_text = [&](std::string_view text) {
    if (parts.empty() || parts.back().first >= 0) parts.emplace_back(-1, std::string());
    parts.back().second += text;
  };
  for (std::size_t at = 0; at < replacement.size();) {
    const std::size_t dollar = replacement.find('$', at);
    // With no '$' left, dollar is npos, substr takes the rest of the text, and the loop ends.
    add_text(replacement.substr(at, dollar - at));
    if (dollar == std::string_view::npos) break;
    std::size_t next = dollar + 1;
    if (next < replacement.size() && replacement[next] == '$') {
      add_text("$");
      at = next + 1;
      continue;
    }
    const bool braced = next < replacement.size() && replacement[next] == '{';
    if (braced) ++next;
    std::size_t name_end = next;
    while (name_end < replacement.size() && IsNameCharacter(replacement[name_end])) ++name_end;
    const std::string name(replacement.substr(next, name_end - next));
    // A '$' before no name character, or "${" without its closing '}', is refused: "$-" and "${1"
    // both throw.
    if (name.empty() ||
        (braced && (name_end == replacement.size() || replacement[name_end] != '}'))) {
      ThrowBadReplacement("'$' stands for no group at offset " + std::to_string(dollar), pattern);
    }
    int group = 0;
    if (std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      // More than five digits is refused at once, so std::stoi cannot overflow; "$0" is the whole
      // match, and "$3" with two groups throws "no group 3".
      group = name.size() > 5 ? -1 : std::stoi(name);
      if (group < 0 || static_cast<std::uint32_t>(group) > groups) {
        ThrowBadReplacement("no group " + name, pattern);
      }
    } else {
      // A name that is not all digits, such as "1a", is looked up among the named groups; PCRE2
      // gives a negative number when there is none.
      group = pcre2_substring_number_from_name(code, reinterpret_cast<PCRE2_SPTR>(name.c_str()));
      if (group < 0) ThrowBadReplacement("no group named '" + name + "'", pattern);
    }
    parts.emplace_back(group, std::string());
    // Skips the closing brace; "x${2}y" yields the parts (-1,"x"), (2,""), (-1,"y").
    at = braced ? name_end + 1 : name_end;
  }
  return parts;
}

}  // namespace

PatternMatcher::PatternMatcher(const std::vector<std::string>& patterns_utf8,
                               LetterCase letter_case, bool empty_matches,
                               const CodePage* code_page, const std::string* replacement_utf8)
    : match_options_(empty_matches ? 0 : PCRE2_NOTEMPTY),
      code_page_(code_page != nullptr && !code_page->is_utf8() ? code_page : nullptr) {
  try {
    for (const std::string& pattern : patterns_utf8) {
      pcre2_code* code = Compile(pattern, CompileOptions(letter_case));
      // The code is stored before the JIT compile and the match data are made, so Release frees it
      // if a later step throws.
      patterns_.push_back({code, nullptr, {}});
      // Without the just-in-time compiler (or its memory) the interpreter matches alike.
      pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
      patterns_.back().match_data = pcre2_match_data_create_from_pattern(code, nullptr);
      if (patterns_.back().match_data == nullptr) throw std::bad_alloc();
      if (replacement_utf8 == nullptr) continue;
      // The replacement is parsed once per pattern, since group numbers and names differ between
      // patterns. Its text is encoded into the code page here, so a code page that cannot write it
      // throws ReplacementNotWritable at construction.
      for (auto& [group, text] : ReplacementParts(*replacement_utf8, code, pattern)) {
        patterns_.back().replacement.push_back(
            {group < 0 ? EncodedReplacement(text, code_page_) : std::string(), group});
      }
    }
    match_context_ = pcre2_match_context_create(nullptr);
    // One context and one JIT stack serve every pattern; the match limit bounds backtracking on
    // each line.
    jit_stack_ = pcre2_jit_stack_create(kJitStackStart, kJitStackMost, nullptr);
    if (match_context_ == nullptr || jit_stack_ == nullptr) throw std::bad_alloc();
    pcre2_set_match_limit(match_context_, kMatchLimit);
    pcre2_jit_stack_assign(match_context_, nullptr, jit_stack_);
  } catch (...) {
    // Frees whatever was made so far; the pointers still unmade are null.
    Release();
    throw;
  }
}

PatternMatcher::~PatternMatcher() { Release(); }

void PatternMatcher::Release() {
  for (const Compiled& pattern : patterns_) {
    pcre2_match_data_free(pattern.match_data);
    pcre2_code_free(pattern.code);
  }
  // Clearing and nulling means a second call frees nothing twice.
  patterns_.clear();
  pcre2_jit_stack_free(jit_stack_);
  jit_stack_ = nullptr;
  pcre2_match_context_free(match_context_);
  match_context_ = nullptr;
}

void PatternMatcher::Check(std::string_view pattern_utf8, const std::string* replacement_utf8) {
  // The code is used only to check the pattern and its groups, then freed; replacement text is not
  // encoded here, so ReplacementNotWritable cannot arise.
  pcre2_code* code = Compile(pattern_utf8, CompileOptions(LetterCase::kIgnored));
  try {
    if (replacement_utf8 != nullptr) ReplacementParts(*replacement_utf8, code, pattern_utf8);
  } catch (...) {
    pcre2_code_free(code);
    throw;
  }
  pcre2_code_free(code);
}

void PatternMatcher::AppendReplacement(std::string& out) const {
  // The ovector belongs to the pattern that won the last find; another find in between overwrites
  // it.
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(matched_->match_data);
  for (const Piece& piece : matched_->replacement) {
    if (piece.group < 0) {
      out += piece.bytes;
      continue;
    }
    const auto group = static_cast<std::size_t>(piece.group);
    const PCRE2_SIZE begin = ovector[2 * group];
    const PCRE2_SIZE end = ovector[2 * group + 1];
    // A group that took no part appends nothing; end < begin covers a \K match whose start lies
    // after its end.
    if (begin == PCRE2_UNSET || end < begin) continue;
    // A code page's groups are copied from the line's own bytes.
    if (code_page_ != nullptr) {
      // Offsets index decoded_ and are mapped back to the line: with source_offsets_ [0,0,1,2], a
      // group on decoded bytes [2,3) copies line bytes [1,2).
      out.append(matched_line_ + source_offsets_[begin], matched_line_ + source_offsets_[end]);
    } else {
      out.append(matched_subject_ + begin, matched_subject_ + end);
    }
  }
}

std::string PatternMatcher::Quote(std::string_view literal_utf8) {
  std::string pattern;
  // Bytes at or above 0x80 are copied unescaped, so multi-byte UTF-8 characters stay whole; "a.b"
  // becomes "a\.b".
  for (const char c : literal_utf8) {
    const auto byte = static_cast<unsigned char>(c);
    // A backslash before any ASCII character other than a letter or digit stands for it.
    if (byte < 0x80 && !std::isalnum(byte)) pattern.push_back('\\');
    pattern.push_back(c);
  }
  return pattern;
}

bool PatternMatcher::MatchInLine(const char* subject, std::size_t length, std::size_t start,
                                 std::size_t& match_begin, std::size_t& match_end) const {
  bool found = false;
  // Every pattern is run from start; any error other than no match, such as the match limit,
  // throws PatternGaveUp with the subject, which FindInLines rewraps.
  for (const Compiled& pattern : patterns_) {
    const int result = pcre2_match(pattern.code, reinterpret_cast<PCRE2_SPTR>(subject), length,
                                   start, match_options_, pattern.match_data, match_context_);
    if (result == PCRE2_ERROR_NOMATCH) continue;
    if (result < 0) throw PatternGaveUp{subject};
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(pattern.match_data);
    // \K may set a match's start after its end: it is then empty, at its end.
    const std::size_t begin = std::min(ovector[0], ovector[1]);
    const std::size_t stop = ovector[1];
    // Patterns "ab" and "abc" on "xabc" both begin at 1; "abc" ends at 4 and wins. On a full tie
    // the earlier pattern keeps it, as the test is strict.
    if (!found || begin < match_begin || (begin == match_begin && stop > match_end)) {
      match_begin = begin;
      match_end = stop;
      found = true;
      matched_ = &pattern;
      matched_subject_ = subject;
    }
  }
  return found;
}

void PatternMatcher::Decode(const char* line, const char* content_end) const {
  // One code point per line byte, of one to three UTF-8 bytes; each decoded byte records its
  // source byte's offset, and a final entry for the content end lets a match's end map back too.
  decoded_.clear();
  source_offsets_.clear();
  for (const char* p = line; p < content_end; ++p) {
    std::int32_t code_point = code_page_->CodePointOf(static_cast<unsigned char>(*p));
    if (code_point < 0) code_point = kReplacementCharacter;
    char bytes[U8_MAX_LENGTH];
    int length = 0;
    // Writes without bounds checks; U8_MAX_LENGTH bytes hold any code point.
    U8_APPEND_UNSAFE(bytes, length, code_point);
    decoded_.append(bytes, static_cast<std::size_t>(length));
    source_offsets_.insert(source_offsets_.end(), static_cast<std::size_t>(length),
                           static_cast<std::size_t>(p - line));
  }
  source_offsets_.push_back(static_cast<std::size_t>(content_end - line));
}

TextMatcher::Hit PatternMatcher::FindInLines(const char* line_begin, const char* from,
                                             const char* end) const {
  // The first line is searched even when empty; later ones only when the text holds them.
  const char* line = line_begin;
  std::size_t start = static_cast<std::size_t>(from - line_begin);
  for (;;) {
    const char* next = nullptr;
    const char* content_end = ContentEnd(line, end, &next);
    const auto length = static_cast<std::size_t>(content_end - line);
    std::size_t begin = 0;
    std::size_t stop = 0;
    // start exceeds length when from lies in the line end, for instance on its LF; the line is
    // then skipped.
    if (start <= length) {
      try {
        if (code_page_ == nullptr) {
          if (MatchInLine(line, length, start, begin, stop)) return {line + begin, line + stop};
        } else {
          Decode(line, content_end);
          matched_line_ = line;
          // This is the first decoded byte whose source offset is at least start: with offsets
          // [0,0,1,2] and start 1, first is 2.
          const auto first = static_cast<std::size_t>(
              std::lower_bound(source_offsets_.begin(), source_offsets_.end(), start) -
              source_offsets_.begin());
          if (MatchInLine(decoded_.data(), decoded_.size(), first, begin, stop)) {
            return {line + source_offsets_[begin], line + source_offsets_[stop]};
          }
        }
      } catch (const PatternGaveUp&) {
        // Rethrown with the line's start, since for a code page the subject was decoded_ rather
        // than the text.
        throw PatternGaveUp{line};
      }
    }
    // An LF that is the text's last byte gives next == end, so no empty line after it is searched.
    if (next >= end) break;
    line = next;
    start = 0;
  }
  return {};
}

}  // namespace quendry
