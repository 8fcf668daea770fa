/*
 * Maps operations to and from the chooser's texts, relying on each enumerator's value being its
 * index in kOperationTexts.
 */
#include "engine/operation.h"

#include <cstddef>

namespace quendry {

Operation OperationFromText(std::string_view text) {
  for (std::size_t i = 0; i < kOperationTexts.size(); ++i) {
    if (kOperationTexts[i] == text) return static_cast<Operation>(i);
  }
  return Operation::kRemoveLinesContaining;
}

std::string_view OperationText(Operation operation) {
  // kReplaceText is 6, past the six texts, so it is answered before indexing.
  if (operation == Operation::kReplaceText) return "Replace those characters";
  return kOperationTexts[static_cast<std::size_t>(operation)];
}

bool UsesConditionText(Operation operation) {
  return operation != Operation::kRemoveLineNumber && operation != Operation::kRemoveBlankLines;
}

}  // namespace quendry
