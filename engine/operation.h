#pragma once

#include <array>
#include <string_view>

namespace quendry {

// The six removal operations, in the order the operation chooser lists them, and the
// command line's seventh.
enum class Operation {
  kRemoveLinesContaining = 0,
  kRemoveLinesNotContaining = 1,
  kRemoveText = 2,
  kKeepText = 3,
  kRemoveLineNumber = 4,
  kRemoveBlankLines = 5,
  kReplaceText = 6,  // each occurrence replaced by a text; never in the window
};

inline constexpr std::array<std::string_view, 6> kOperationTexts = {
    "Remove all lines containing those characters",
    "Remove all lines not containing those characters",
    "Remove those characters",
    "Remove all characters except those characters",
    "Remove line number n in all files",
    "Remove blank lines in all files",
};

// Exact comparison with the six texts; any other text acts as the first operation.
// Replacing has no text there.
Operation OperationFromText(std::string_view text);

std::string_view OperationText(Operation operation);

// Whether the operation matches a condition text (all but 4 and 5 do).
bool UsesConditionText(Operation operation);

}  // namespace quendry
