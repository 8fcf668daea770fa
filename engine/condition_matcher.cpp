/*
 * Picks the matcher for the conditions. Patterns go to PatternMatcher, which takes the replacement
 * itself. Plain text with a replacement wraps a matcher built without one, exactly one condition
 * gives a Needle, and any other count gives a NeedleSet. A null code page selects the UTF-16
 * forms.
 */
#include "engine/condition_matcher.h"

#include "engine/needle.h"
#include "engine/needle_set.h"
#include "engine/pattern_matcher.h"
#include "engine/replacement_text.h"
#include "engine/replacing_matcher.h"

namespace quendry {

std::unique_ptr<TextMatcher> MakeConditionMatcher(const std::vector<std::string>& conditions_utf8,
                                                  ConditionSyntax syntax, LetterCase letter_case,
                                                  bool empty_matches, const CodePage* code_page,
                                                  const std::string* replacement_utf8) {
  if (syntax == ConditionSyntax::kPattern) {
    return std::make_unique<PatternMatcher>(conditions_utf8, letter_case, empty_matches, code_page,
                                            replacement_utf8);
  }
  if (replacement_utf8 != nullptr) {
    // The replacement is encoded once, for the code page, and handed to the wrapper beside the
    // inner matcher.
    std::string replacement = EncodedReplacement(*replacement_utf8, code_page);
    return std::make_unique<ReplacingMatcher>(
        MakeConditionMatcher(conditions_utf8, syntax, letter_case, empty_matches, code_page),
        std::move(replacement));
  }
  // Only exactly one condition takes the single Needle; zero or several go to NeedleSet.
  if (conditions_utf8.size() == 1) {
    const std::string& condition = conditions_utf8.front();
    return std::make_unique<Needle>(code_page == nullptr
                                        ? Needle::ForUtf16(condition, letter_case)
                                        : Needle(condition, *code_page, letter_case));
  }
  return std::make_unique<NeedleSet>(code_page == nullptr
                                         ? NeedleSet::ForUtf16(conditions_utf8, letter_case)
                                         : NeedleSet(conditions_utf8, *code_page, letter_case));
}

}  // namespace quendry
