#pragma once

#include <QString>

namespace quendry {

// The folder of the companion files (skin, hand cursor, drag pointer, samples), without a
// trailing "/": the executable's folder, or <prefix>/share/quendry for an installed program
// whose executable's folder holds none of them.
QString ProgramFolder();

// The user's desktop folder followed by "/". Throws std::runtime_error when the desktop
// folder cannot be found.
QString DesktopFolderPath();

}  // namespace quendry
