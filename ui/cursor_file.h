#pragma once

#include <QByteArray>
#include <QCursor>
#include <QString>

namespace quendry {

// Reads a Windows cursor (.cur) or icon (.ico) file as a pointer: its largest image, with
// the hotspot the cursor file names (an icon's is its centre). Images may be PNG or
// uncompressed 24- or 32-bit bitmaps. Throws std::runtime_error naming the file when it
// cannot be read or is not such a file.
QCursor LoadCursorFile(const QString& path);
QCursor CursorFromCursorFileData(const QByteArray& data);

}  // namespace quendry
