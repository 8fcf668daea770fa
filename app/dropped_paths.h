#pragma once

#include <QStringList>

class QDropEvent;
class QMimeData;

namespace quendry {

// The local files and folders that dragged data carries, in the order of the drag; any
// other kind of URL is left out. Empty for a drag without local files (plain text, say).
QStringList DroppedPaths(const QMimeData* data);

// Takes a drag (or drop) that carries local files as a copy, or as a link when the source
// offers no copy, and refuses it otherwise. Never as a move: the files stay where they
// are, so the application they came from must not delete them. Returns whether taken.
bool AcceptFilesDrag(QDropEvent* event);

}  // namespace quendry
