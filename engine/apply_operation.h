#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/yield_hook.h"
#include "engine/needle.h"
#include "engine/operation.h"
#include "text/code_page.h"

namespace quendry {

// The lines one of the six operations keeps of a file's line array, in their order.
// Lines and condition are compared in the file's code page; the condition text is UTF-8.
// Operations 0 to 3 yield before each line.
std::vector<std::string> ApplyOperation(Operation operation, const std::vector<std::string>& lines,
                                        std::string_view condition, std::int16_t n,
                                        const CodePage& code_page, YieldHook& yield);

// The non-overlapping occurrences of the condition in the line, left to right, as the
// line writes them, joined with nothing between.
std::string RemoveCharactersExcept(std::string_view line, const Needle& condition);

}  // namespace quendry
