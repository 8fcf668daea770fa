#pragma once

#include <cstdint>
#include <string_view>

namespace quendry {

// Reads the line number of "Remove line number n in all files": an optional sign, digits and
// an optional fraction after '.', with spaces around allowed, rounded to the nearest whole
// number with a half going to the even neighbour (2.5 gives 2, 3.5 gives 4).
// Throws UsageError when the text is not such a number or the result lies outside the
// 16-bit range.
std::int16_t ParseLineNumber(std::string_view text);

}  // namespace quendry
