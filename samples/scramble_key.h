#pragma once

#include <string_view>

namespace quendry {

// The key that scrambles the stored sample list, chosen when the program is built
// (CMake cache variable QUENDRY_SCRAMBLE_KEY).
std::string_view ScrambleKey();

}  // namespace quendry
