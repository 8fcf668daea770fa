#pragma once

#include "fsio/undo_limit.h"

namespace quendry {

// The limit QUENDRY_UNDO_LIMIT sets, else the usual one. Throws UsageError for a value that
// is no limit.
UndoLimit UndoLimitSetting();

}  // namespace quendry
