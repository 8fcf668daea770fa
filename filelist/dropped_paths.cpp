/*
 * Collects the local file paths from dragged data's URLs and skips every other URL.
 */
#include "filelist/dropped_paths.h"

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

}  // namespace quendry
