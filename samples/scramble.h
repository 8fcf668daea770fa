#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/yield_hook.h"

namespace quendry {

// Longest text either direction accepts.
inline constexpr std::size_t kScrambleMaxLength = 32767;

// Shifts each byte (1 to 255) up by the matching key byte, cycling through the key and
// wrapping within 1 to 255; UnscrambleText undoes it. yield runs once per byte.
// Throws std::length_error("Overflow") for a text longer than kScrambleMaxLength,
// std::invalid_argument for an empty key and, when scrambling, for a NUL byte (it would
// not come back).
std::string ScrambleText(std::string_view text, std::string_view key, YieldHook& yield);
std::string UnscrambleText(std::string_view text, std::string_view key, YieldHook& yield);

}  // namespace quendry
