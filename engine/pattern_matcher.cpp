#include "engine/pattern_matcher.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

namespace quendry {
namespace {

// Enough for any pattern that does not backtrack without end, on lines of any length; the
// ones that do give up within a fraction of a second.
constexpr std::uint32_t kMatchLimit = 10'000'000;
constexpr std::size_t kJitStackStart = std::size_t{32} << 10;
constexpr std::size_t kJitStackMost = std::size_t{1} << 20;
constexpr std::int32_t kReplacementCharacter = 0xFFFD;

std::uint32_t CompileOptions(LetterCase letter_case) {
  std::uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
  if (letter_case == LetterCase::kIgnored) options |= PCRE2_CASELESS;
  return options;
}

pcre2_code* Compile(std::string_view pattern, std::uint32_t options) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                   options, &error, &offset, nullptr);
  if (code != nullptr) return code;
  PCRE2_UCHAR message[256];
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
  return lf > line && lf[-1] == '\r' ? lf - 1 : lf;
}

}  // namespace

PatternMatcher::PatternMatcher(const std::vector<std::string>& patterns_utf8,
                               LetterCase letter_case, bool empty_matches,
                               const CodePage* code_page)
    : match_options_(empty_matches ? 0 : PCRE2_NOTEMPTY),
      code_page_(code_page != nullptr && !code_page->is_utf8() ? code_page : nullptr) {
  try {
    for (const std::string& pattern : patterns_utf8) {
      pcre2_code* code = Compile(pattern, CompileOptions(letter_case));
      patterns_.push_back({code, nullptr});
      // Without the just-in-time compiler (or its memory) the interpreter matches alike.
      pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
      patterns_.back().match_data = pcre2_match_data_create_from_pattern(code, nullptr);
      if (patterns_.back().match_data == nullptr) throw std::bad_alloc();
    }
    match_context_ = pcre2_match_context_create(nullptr);
    jit_stack_ = pcre2_jit_stack_create(kJitStackStart, kJitStackMost, nullptr);
    if (match_context_ == nullptr || jit_stack_ == nullptr) throw std::bad_alloc();
    pcre2_set_match_limit(match_context_, kMatchLimit);
    pcre2_jit_stack_assign(match_context_, nullptr, jit_stack_);
  } catch (...) {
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
  patterns_.clear();
  pcre2_jit_stack_free(jit_stack_);
  jit_stack_ = nullptr;
  pcre2_match_context_free(match_context_);
  match_context_ = nullptr;
}

void PatternMatcher::Check(std::string_view pattern_utf8) {
  pcre2_code_free(Compile(pattern_utf8, CompileOptions(LetterCase::kIgnored)));
}

std::string PatternMatcher::Quote(std::string_view literal_utf8) {
  std::string pattern;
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
  for (const Compiled& pattern : patterns_) {
    const int result = pcre2_match(pattern.code, reinterpret_cast<PCRE2_SPTR>(subject), length,
                                   start, match_options_, pattern.match_data, match_context_);
    if (result == PCRE2_ERROR_NOMATCH) continue;
    if (result < 0) throw PatternGaveUp{subject};
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(pattern.match_data);
    // \K may set a match's start after its end: it is then empty, at its end.
    const std::size_t begin = std::min(ovector[0], ovector[1]);
    const std::size_t stop = ovector[1];
    if (!found || begin < match_begin || (begin == match_begin && stop > match_end)) {
      match_begin = begin;
      match_end = stop;
      found = true;
    }
  }
  return found;
}

void PatternMatcher::Decode(const char* line, const char* content_end) const {
  decoded_.clear();
  source_offsets_.clear();
  for (const char* p = line; p < content_end; ++p) {
    std::int32_t code_point = code_page_->CodePointOf(static_cast<unsigned char>(*p));
    if (code_point < 0) code_point = kReplacementCharacter;
    char bytes[U8_MAX_LENGTH];
    int length = 0;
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
    if (start <= length) {
      try {
        if (code_page_ == nullptr) {
          if (MatchInLine(line, length, start, begin, stop)) return {line + begin, line + stop};
        } else {
          Decode(line, content_end);
          const auto first = static_cast<std::size_t>(
              std::lower_bound(source_offsets_.begin(), source_offsets_.end(), start) -
              source_offsets_.begin());
          if (MatchInLine(decoded_.data(), decoded_.size(), first, begin, stop)) {
            return {line + source_offsets_[begin], line + source_offsets_[stop]};
          }
        }
      } catch (const PatternGaveUp&) {
        throw PatternGaveUp{line};
      }
    }
    if (next >= end) break;
    line = next;
    start = 0;
  }
  return {};
}

}  // namespace quendry
