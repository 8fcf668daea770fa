#pragma once

#include <string>

#include "fsio/output_target.h"

namespace quendry {

// Gives the file that is to replace an existing target the target's owner, group,
// permission bits less those source_mode lacks (never setuid, setgid or sticky), and
// extended attributes (ACLs included, file capabilities not), read and set through
// descriptors. What cannot be kept does not stop the write: the result says what was lost,
// for example "owner not kept: Operation not permitted" ("" when nothing was). Throws
// FileError (write stage) when the permission bits cannot be set, and when the target's
// attributes cannot be read or its ACL cannot be kept: the replacement would be more open.
std::string KeepAccess(const OutputTarget& replaced, int replacement_fd, mode_t source_mode);

}  // namespace quendry
