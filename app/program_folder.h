#pragma once

#include <QString>

namespace quendry {

// The folder of the companion files for this running program (see CompanionFolder).
QString ProgramFolder();

// The user's desktop folder followed by "/". Throws std::runtime_error when the desktop
// folder cannot be found.
QString DesktopFolderPath();

}  // namespace quendry
