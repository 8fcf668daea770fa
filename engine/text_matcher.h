#pragma once

#include <cstddef>

namespace quendry {

// Finds a condition's occurrences in text, one after another. Every kind of condition
// answers the same two questions, so the line rules need not know which one they run.
class TextMatcher {
 public:
  struct Hit {
    const char* begin = nullptr;  // nullptr: no occurrence
    const char* end = nullptr;
  };

  virtual ~TextMatcher() = default;

  // The leftmost occurrence that starts at or after from and lies wholly before end; of
  // several starting there, the longest.
  virtual Hit Find(const char* from, const char* end) const = 0;

  // At least the bytes of the longest possible occurrence; 0 when it occurs nowhere.
  virtual std::size_t max_length() const = 0;

 protected:
  TextMatcher() = default;
  TextMatcher(const TextMatcher&) = default;
  TextMatcher& operator=(const TextMatcher&) = default;
};

}  // namespace quendry
