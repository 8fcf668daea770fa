/*
 * Maps -p values to Operation and back through one table indexed by the operation's number. A
 * short name and a single digit 0 to 6 both select the entry at that index.
 */
#include "cli/operation_choice.h"

#include <array>
#include <cstddef>
#include <string>

#include "cli/usage_error.h"

namespace quendry {
namespace {

// In the order of the operations' numbers.
constexpr std::array<std::string_view, 7> kShortNames = {
    "remove-lines-containing", "remove-lines-not-containing", "remove-text",  "keep-text",
    "remove-line-number",      "remove-blank-lines",          "replace-text",
};

}  // namespace

Operation ParseOperationChoice(std::string_view text) {
  for (std::size_t i = 0; i < kShortNames.size(); ++i) {
    // A digit is matched as a single character, so "3" selects keep-text, while "03" or "7" match
    // nothing.
    if (text == kShortNames[i] || (text.size() == 1 && text[0] == static_cast<char>('0' + i))) {
      return static_cast<Operation>(i);
    }
  }
  // The error lists every short name, separated by commas.
  std::string names;
  for (std::string_view name : kShortNames) {
    if (!names.empty()) names += ", ";
    names += name;
  }
  throw UsageError("-p: unknown operation '" + std::string(text) + "' (use 0 to 6 or one of " +
                   names + ")");
}

std::string_view OperationShortName(Operation operation) {
  // Indexes the same table by the operation's number.
  return kShortNames[static_cast<std::size_t>(operation)];
}

}  // namespace quendry
