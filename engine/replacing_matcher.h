/*
 * Wraps another matcher, passing each search and max_length to it unchanged, and adds only a fixed
 * replacement. The same bytes stand for every occurrence, whatever it matched.
 */
#pragma once

#include <memory>
#include <string>

#include "engine/text_matcher.h"

namespace quendry {

// A literal condition's matcher that replaces each occurrence by the same bytes.
class ReplacingMatcher : public TextMatcher {
 public:
  ReplacingMatcher(std::unique_ptr<TextMatcher> matcher, std::string replacement)
      : matcher_(std::move(matcher)), replacement_(std::move(replacement)) {}

  Hit Find(const char* from, const char* end) const override { return matcher_->Find(from, end); }
  Hit FindInLines(const char* line_begin, const char* from, const char* end) const override {
    return matcher_->FindInLines(line_begin, from, end);
  }
  std::size_t max_length() const override { return matcher_->max_length(); }
  // The bytes are appended as given, so they must already be in the text's encoding.
  void AppendReplacement(std::string& out) const override { out += replacement_; }

 private:
  std::unique_ptr<TextMatcher> matcher_;
  std::string replacement_;
};

}  // namespace quendry
