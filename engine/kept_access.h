#pragma once

#include <string>

#include "engine/output_target.h"

namespace quendry {

// Gives the file that is to replace an existing target the target's owner, group,
// permission bits (never setuid, setgid or sticky) and extended attributes (ACLs
// included, file capabilities not). What cannot be kept does not stop the write: the
// result says what was lost, for example "owner not kept: Operation not permitted"
// ("" when nothing was). Throws FileError (write stage) only when the permission bits
// cannot be set.
std::string KeepAccess(const OutputTarget& replaced, int replacement_fd);

}  // namespace quendry
