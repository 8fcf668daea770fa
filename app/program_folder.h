#pragma once

#include <QString>

namespace quendry {

// The folder of the companion files for this running program (see CompanionFolder).
QString ProgramFolder();

// The user's desktop folder followed by "/": the one named by XDG_DESKTOP_DIR in
// user-dirs.dirs (else ~/Desktop) when that folder exists, else the home folder ("/" when
// HOME is not set).
QString DesktopFolderPath();

}  // namespace quendry
