/*
 * Reads the undo limit from the environment: an unset or empty variable gives the default, and
 * anything ParseUndoLimit rejects is a usage error.
 */
#include "cli/undo_limit_setting.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "cli/usage_error.h"
#include "text/message_name.h"

namespace quendry {

UndoLimit UndoLimitSetting() {
  const char* text = std::getenv("QUENDRY_UNDO_LIMIT");
  if (text == nullptr || text[0] == '\0') return UndoLimit();
  const std::optional<UndoLimit> limit = ParseUndoLimit(text);
  if (!limit) {
    throw UsageError("QUENDRY_UNDO_LIMIT: " + QuotedMessageName(text) +
                     " is no limit; give a number of runs, a size such as 2G, or both: 20,2G");
  }
  return *limit;
}

}  // namespace quendry
