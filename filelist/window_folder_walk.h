#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/trap.h"
#include "base/yield_hook.h"

namespace quendry {

inline constexpr std::string_view kFolderWalkLocation =
    "in Pellatine2021/08/31.AddFolder.GetSubDirectories2016 ";

// The window's folder walk: extends a folder queue breadth first. Every entry ends with "/"; each
// appended folder is an entry's path followed by the subfolder's name and "/". With recursive set,
// all deeper levels follow, level by level; otherwise only the subfolders of the queue's entries.
//
// An entry that is not a folder (or whose path reaches PATH_MAX) stays but is not walked.
// Subfolders with a bad or overlong name, "." and "..", and folders already met in this
// walk (through a symbolic link, say) are left out together with everything below them.
// A folder that cannot be enumerated for lack of permission or because it vanished is
// removed from its queue without a report. Other failures before the first enumeration of
// a call, and while appending, are reported through reporter with kFolderWalkLocation; the
// walk then goes on. yield runs once per entry examined, per subfolder found and per
// folder appended; whatever it throws ends the walk.
void GetSubDirectories2016(std::vector<std::string>& queue, bool recursive, YieldHook& yield,
                           const ErrorReporter& reporter);

}  // namespace quendry
