#pragma once

#include <cstdint>
#include <vector>

namespace quendry {

// Every character whose simple case folding equals that of code_point, itself included
// ('k' gives k, K and the Kelvin sign).
std::vector<std::int32_t> CaseVariants(std::int32_t code_point);

}  // namespace quendry
