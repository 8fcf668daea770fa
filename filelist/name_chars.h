#pragma once

#include <string_view>

namespace quendry {

// True when a folder name is unfit for the walk: not valid UTF-8, or holding a control
// character (U+0000 to U+001F, U+007F to U+009F) or "?". An empty name is fit.
bool HasBadNameChars(std::string_view name);

}  // namespace quendry
