#pragma once

#include <cstddef>
#include <string_view>

namespace quendry {

// The signatures a text file may start with, which tell its encoding and are not part of
// its text.
inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
inline constexpr std::string_view kUtf16LittleEndianMark = "\xFF\xFE";
inline constexpr std::string_view kUtf16BigEndianMark = "\xFE\xFF";
inline constexpr std::string_view kUtf32LittleEndianMark{"\xFF\xFE\0\0", 4};
inline constexpr std::string_view kUtf32BigEndianMark{"\0\0\xFE\xFF", 4};
// UTF-32's, the longest.
inline constexpr std::size_t kLongestMarkSize = kUtf32BigEndianMark.size();

}  // namespace quendry
