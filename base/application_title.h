#pragma once

#include <string>
#include <string_view>

namespace quendry {

inline constexpr std::string_view kProductName = "Quendry";

// The title of message boxes and prompts: the product name without its last word, then
// shortened word by word while longer than 40 characters. A one-word name stays whole.
std::string ApplicationTitleFor(std::string_view product_name);

}  // namespace quendry
