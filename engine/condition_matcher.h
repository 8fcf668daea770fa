#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/letter_case.h"
#include "engine/text_matcher.h"
#include "text/code_page.h"

namespace quendry {

// What finds some condition texts (a line holds the condition when it holds any) in text
// of code_page, or for code_page null in text decoded from UTF-16: one text is a Needle,
// several a NeedleSet.
std::unique_ptr<TextMatcher> MakeConditionMatcher(const std::vector<std::string>& conditions_utf8,
                                                  LetterCase letter_case,
                                                  const CodePage* code_page);

}  // namespace quendry
