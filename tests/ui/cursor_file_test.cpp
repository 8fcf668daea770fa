/*
 * Qt Test cases for cursor files. Cursor and icon assets from the source tree must load as 32 by
 * 32 bitmap cursors with the expected hotspot, and damaged copies of the cursor asset must throw
 * std::runtime_error. A missing file's error must name its path, and pointer codes must map to Qt
 * cursor shapes. Each _data slot builds the row table that its same-named slot runs once per row.
 */
#include "ui/cursor_file.h"

#include <QFile>
#include <QPixmap>
#include <QtTest>
#include <stdexcept>

#include "ui/pointer.h"
#include "user_folders.h"

namespace quendry {

class CursorFileTest : public QObject {
  Q_OBJECT

 private slots:
  void ourPointersLoad_data();
  void ourPointersLoad();
  void brokenFilesAreRefused_data();
  void brokenFilesAreRefused();
  void missingFileNamesThePath();
  void pointerCodesMapToCursors();
};

void CursorFileTest::ourPointersLoad_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QPoint>("hotspot");
  QTest::newRow("hand cursor") << "HAND-M.CUR" << QPoint(10, 1);
  QTest::newRow("drag icon") << "drag.ico" << QPoint(16, 16);
}

void CursorFileTest::ourPointersLoad() {
  QFETCH(QString, name);
  QFETCH(QPoint, hotspot);
  // The asset is read from the source tree's assets folder, so the expected hotspots are those of
  // the files shipped there.
  const QCursor cursor = LoadCursorFile(SourceAssetsFolder() + '/' + name);
  QCOMPARE(cursor.shape(), Qt::BitmapCursor);
  QCOMPARE(cursor.hotSpot(), hotspot);
  const QImage image = cursor.pixmap().toImage();
  QCOMPARE(image.size(), QSize(32, 32));
  QCOMPARE(qAlpha(image.pixel(0, 31)), 0);  // a transparent corner
  // A point inside the drawn shape must be at least partly opaque, showing the picture was decoded
  // rather than left blank.
  QVERIFY(qAlpha(image.pixel(16, 20)) > 0);
}

void CursorFileTest::brokenFilesAreRefused_data() {
  QFile file(SourceAssetsFolder() + "/HAND-M.CUR");
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QByteArray good = file.readAll();
  QTest::addColumn<QByteArray>("data");
  QTest::newRow("empty") << QByteArray();
  QTest::newRow("text") << QByteArray("not a cursor at all");
  // The rows are truncations or single-byte edits of the good file, so each one breaks a single
  // check while the rest of the data keeps its shape.
  QTest::newRow("header only") << good.left(6);
  QTest::newRow("cut inside the picture") << good.left(good.size() / 2);
  QByteArray far_offset = good;
  far_offset[21] = char(0x7f);  // image offset far beyond the end
  QTest::newRow("offset beyond the end") << far_offset;
  QByteArray no_images = good;
  // Byte 4 is the low byte of the image count in the file header, so zeroing it leaves a count of
  // none.
  no_images[4] = 0;
  QTest::newRow("no images") << no_images;
}

void CursorFileTest::brokenFilesAreRefused() {
  QFETCH(QByteArray, data);
  // Parsing from memory lets each damaged variant be tried without writing it to disk.
  QVERIFY_THROWS_EXCEPTION(std::runtime_error, CursorFromCursorFileData(data));
}

void CursorFileTest::missingFileNamesThePath() {
  try {
    LoadCursorFile("/nonexistent/HAND-M.CUR");
    QFAIL("a missing file must fail");
  } catch (const std::runtime_error& error) {
    // The message must carry the full path so that the user can tell which file is missing.
    QVERIFY(QString(error.what()).contains("/nonexistent/HAND-M.CUR"));
  }
}

void CursorFileTest::pointerCodesMapToCursors() {
  // A small pixmap cursor with hotspot (1, 2), so the hotspot shows whether kCustom handed this
  // cursor back.
  const QCursor hand(QPixmap(8, 8), 1, 2);
  // kDefault and kArrow both give the arrow and kHourglass gives the wait cursor. kCustom gives
  // the cursor passed in, or the pointing hand when given null.
  QCOMPARE(CursorFor(PointerCode::kDefault, &hand).shape(), Qt::ArrowCursor);
  QCOMPARE(CursorFor(PointerCode::kArrow, &hand).shape(), Qt::ArrowCursor);
  QCOMPARE(CursorFor(PointerCode::kHourglass, &hand).shape(), Qt::WaitCursor);
  QCOMPARE(CursorFor(PointerCode::kCustom, &hand).hotSpot(), QPoint(1, 2));
  QCOMPARE(CursorFor(PointerCode::kCustom, nullptr).shape(), Qt::PointingHandCursor);
}

}  // namespace quendry

QTEST_MAIN(quendry::CursorFileTest)
#include "cursor_file_test.moc"
