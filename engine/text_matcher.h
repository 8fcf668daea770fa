#pragma once

#include <cstddef>
#include <limits>
#include <string>

namespace quendry {

// Finds a condition's occurrences in text, one after another. Every kind of condition
// answers the same two questions, so the line rules need not know which one they run.
class TextMatcher {
 public:
  struct Hit {
    const char* begin = nullptr;  // nullptr: no occurrence
    const char* end = nullptr;
  };

  // No bound: an occurrence may be as long as its line, so only a whole line can be
  // searched.
  static constexpr std::size_t kUnbounded = std::numeric_limits<std::size_t>::max();

  virtual ~TextMatcher() = default;

  // The leftmost occurrence that starts at or after from and lies wholly before end; of
  // several starting there, the longest.
  virtual Hit Find(const char* from, const char* end) const = 0;

  // The same where from lies in a line that starts at line_begin (<= from), its bytes
  // before from there to read: a pattern's anchors and look-behind see the whole line.
  virtual Hit FindInLines(const char* line_begin, const char* from, const char* end) const {
    static_cast<void>(line_begin);
    return Find(from, end);
  }

  // At least the bytes of the longest possible occurrence (kUnbounded: no bound known); 0
  // when it occurs nowhere.
  virtual std::size_t max_length() const = 0;

  // Appends what replaces the occurrence found last, in the text's own encoding; a matcher
  // made with no replacement appends nothing.
  virtual void AppendReplacement(std::string& out) const { static_cast<void>(out); }

 protected:
  TextMatcher() = default;
  TextMatcher(const TextMatcher&) = default;
  TextMatcher& operator=(const TextMatcher&) = default;
};

}  // namespace quendry
