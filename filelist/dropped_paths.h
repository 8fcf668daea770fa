#pragma once

#include <QStringList>

class QMimeData;

namespace quendry {

// The local files and folders that dragged data carries, in the order of the drag; any
// other kind of URL is left out. Empty for a drag without local files (plain text, say).
QStringList DroppedPaths(const QMimeData* data);

}  // namespace quendry
