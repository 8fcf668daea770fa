#pragma once

#include <string_view>

namespace quendry {

enum class ColorChoice { kAuto, kAlways, kNever };

// "auto", "always" or "never"; throws UsageError for anything else.
ColorChoice ParseColorChoice(std::string_view text);

// Whether to colour: auto colours a terminal whose TERM is set and not "dumb", unless
// NO_COLOR is set to anything non-empty.
bool UsesColor(ColorChoice choice, bool output_is_terminal);

}  // namespace quendry
