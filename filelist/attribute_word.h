#pragma once

#include <cstdint>
#include <string>
#include <system_error>

namespace quendry {

// The attribute word of a path, as the folder add and the walk test it.
inline constexpr std::uint32_t kAttributeReadOnly = 1;  // the owner has no write bit
inline constexpr std::uint32_t kAttributeHidden = 2;    // the name starts with "."
inline constexpr std::uint32_t kAttributeSystem = 4;    // never set on this platform
inline constexpr std::uint32_t kAttributeDirectory = 16;
inline constexpr std::uint32_t kAttributeArchive = 32;  // every regular file
inline constexpr std::uint32_t kAttributeAlias = 1024;  // a symbolic link

// Reads the attribute word of path. A trailing "/" is ignored, so "a/link/" describes the
// link itself. A link's other bits are those of its target (or of the link when dangling).
// Throws std::system_error when the path cannot be examined.
std::uint32_t AttributeWord(const std::string& path);

// As above; on failure sets error and returns 0.
std::uint32_t AttributeWord(const std::string& path, std::error_code& error);

}  // namespace quendry
