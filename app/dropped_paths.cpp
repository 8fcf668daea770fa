/*
 * Turns the data a drag carries into the local paths it names, and decides on that same path list
 * whether a drag or drop over the list is taken.
 */
#include "app/dropped_paths.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace quendry {

QStringList DroppedPaths(const QMimeData* data) {
  QStringList paths;
  if (data == nullptr || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) paths.append(url.toLocalFile());
  }
  return paths;
}

bool AcceptFilesDrag(QDropEvent* event) {
  const Qt::DropActions offered = event->possibleActions();
  // A source that offers only a move, or nothing, ends at IgnoreAction and is refused.
  const Qt::DropAction action = offered.testFlag(Qt::CopyAction)   ? Qt::CopyAction
                                : offered.testFlag(Qt::LinkAction) ? Qt::LinkAction
                                                                   : Qt::IgnoreAction;
  // A drag with an acceptable action but no local file, such as plain text or a web link, is
  // refused as well, because the list would have nothing to add.
  if (action == Qt::IgnoreAction || DroppedPaths(event->mimeData()).isEmpty()) {
    event->ignore();
    return false;
  }
  event->setDropAction(action);
  event->accept();
  return true;
}

}  // namespace quendry
