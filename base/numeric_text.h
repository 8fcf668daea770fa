#pragma once

#include <cstdint>
#include <string_view>

namespace quendry {

// Converts a numeric text to a 16-bit integer: an optional sign, digits and an optional
// fraction after decimal_separator, blanks around allowed; rounded to the nearest whole
// number, a half going to the even neighbour (2.5 gives 2, 3.5 gives 4). Throws
// std::invalid_argument for a text that is not a number and std::out_of_range outside
// -32768 to 32767.
std::int16_t ToInt16Rounded(std::string_view text, char decimal_separator = '.');

}  // namespace quendry
