#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace quendry {

// One entry of a POSIX ACL. Tags: 0x01 the owner, 0x02 a user, 0x04 the group, 0x08 a
// group, 0x10 the mask, 0x20 others; permissions as one octal digit.
struct AccessListEntry {
  std::uint16_t tag;
  std::uint16_t permissions;
  std::uint32_t id = 0xFFFFFFFF;  // the user or group, for tags 0x02 and 0x08
};

// An ACL in the form of its extended attribute (system.posix_acl_access).
inline std::string AccessListBytes(std::initializer_list<AccessListEntry> entries) {
  constexpr std::uint32_t kVersion = 2;
  std::string acl(reinterpret_cast<const char*>(&kVersion), sizeof kVersion);
  for (const AccessListEntry& entry : entries) {
    acl.append(reinterpret_cast<const char*>(&entry), sizeof entry);
  }
  return acl;
}

}  // namespace quendry
