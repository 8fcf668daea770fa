#pragma once

#include <string>
#include <string_view>

namespace quendry {

// The part of a path after its last '/'; the whole path when it holds none.
std::string_view FileNameOf(std::string_view path);

// Where the result of an input file goes: the output folder, a '/' unless the folder text
// already ends with one, then the input's file name.
std::string OutputPathFor(std::string_view output_folder, std::string_view input_path);

}  // namespace quendry
