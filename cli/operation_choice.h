#pragma once

#include <string_view>

#include "engine/operation.h"

namespace quendry {

// The operation named on the command line: its number 0 to 6 or its short name, such as
// "remove-lines-containing". Throws UsageError for anything else.
Operation ParseOperationChoice(std::string_view text);

// The short name of an operation, for messages.
std::string_view OperationShortName(Operation operation);

}  // namespace quendry
