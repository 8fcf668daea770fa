#pragma once

#include <span>
#include <string>
#include <string_view>

namespace quendry {

// Collapses each "//" into "/" in one left-to-right pass over non-overlapping pairs, so
// "a///b" becomes "a//b". POSIX has no network-path prefix, so a leading pair collapses
// too. Nothing else changes, a trailing "/" included.
std::string CleanPath(std::string_view path);

// True when one of the listed path texts equals path exactly (case-sensitive, no tidying).
bool ListContainsPath(std::span<const std::string> list, std::string_view path);

// The part of path after its last "/"; the whole path when it holds none.
std::string FileNameOf(std::string_view path);

// Where the result of an input file goes: the output folder, a "/" unless the folder text
// already ends with one, then the input's file name.
std::string OutputPathFor(std::string_view output_folder, std::string_view input_path);

}  // namespace quendry
