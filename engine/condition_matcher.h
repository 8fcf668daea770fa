#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/letter_case.h"
#include "engine/text_matcher.h"
#include "text/code_page.h"

namespace quendry {

// How a condition text is read.
enum class ConditionSyntax {
  kLiteral,  // the characters themselves (the window's only way)
  kPattern,  // a PCRE2 pattern
};

// What finds some condition texts (a line holds the condition when it holds any) in text
// of code_page, or for code_page null in text decoded from UTF-16: one literal text is a
// Needle, several a NeedleSet, patterns a PatternMatcher. empty_matches: whether an empty
// match of a pattern is an occurrence (see PatternMatcher). replacement: what replaces each
// occurrence (for patterns with the groups it names), or null. Throws
// ReplacementNotWritable when the code page cannot write the replacement.
std::unique_ptr<TextMatcher> MakeConditionMatcher(const std::vector<std::string>& conditions_utf8,
                                                  ConditionSyntax syntax, LetterCase letter_case,
                                                  bool empty_matches, const CodePage* code_page,
                                                  const std::string* replacement_utf8 = nullptr);

}  // namespace quendry
