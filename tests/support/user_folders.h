#pragma once

#include <QString>

namespace quendry {

// Points HOME and the XDG folders of this test process into root, so that nothing a test
// does reaches the real user's desktop or configuration.
void IsolateUserFolders(const QString& root);

// The repository's assets folder (skin, cursors, icon images).
QString SourceAssetsFolder();

}  // namespace quendry
