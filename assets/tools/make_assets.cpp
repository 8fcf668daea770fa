// Draws the program's own pictures: the window icon images, the hand pointer HAND-M.CUR,
// the drag pointer drag.ico and the skin's arrow. Run once with the assets folder as argument; the
// results are kept in the repository.
#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

// On a failed write, the tool exits with status 1 and names the path; a wrong argument count
// returns 2 instead.
void Check(bool ok, const QString& what) {
  if (!ok) {
    std::fprintf(stderr, "make_assets: cannot write %s\n", qPrintable(what));
    std::exit(1);
  }
}

// The icon: a page of text lines, one of them being taken out.
QImage DrawIcon(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // Drawing happens in a 256-unit space scaled to size, so all sizes share one geometry: at size
  // 32 the factor is 0.125 and the 240-unit background is 30 pixels wide.
  p.scale(size / 256.0, size / 256.0);

  QLinearGradient back(0, 0, 0, 256);
  back.setColorAt(0, QColor(0x3a, 0x7b, 0xc4));
  back.setColorAt(1, QColor(0x1b, 0x3f, 0x73));
  p.setPen(Qt::NoPen);
  p.setBrush(back);
  p.drawRoundedRect(QRectF(8, 8, 240, 240), 48, 48);

  QPainterPath page;
  page.moveTo(56, 36);
  page.lineTo(164, 36);
  page.lineTo(200, 72);
  page.lineTo(200, 220);
  page.lineTo(56, 220);
  page.closeSubpath();
  p.setBrush(Qt::white);
  p.drawPath(page);
  p.setBrush(QColor(0xc9, 0xd6, 0xe6));
  p.drawPolygon(QPolygonF({QPointF(164, 36), QPointF(164, 72), QPointF(200, 72)}));

  // Five bars, each 28 units below the last, start at y 84; the third (i == 2) takes the removal
  // colour.
  const int line_ends[] = {176, 150, 180, 160, 130};
  for (int i = 0; i < 5; ++i) {
    const bool removed = i == 2;
    p.setBrush(removed ? QColor(0xe0, 0x45, 0x3a) : QColor(0x8a, 0x9b, 0xb0));
    p.drawRoundedRect(QRectF(76, 84 + i * 28, line_ends[i] - 76, 13), 6, 6);
  }
  p.setBrush(QColor(0xe0, 0x45, 0x3a));
  p.setPen(QPen(Qt::white, 10));
  p.drawEllipse(QPointF(186, 190), 46, 46);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawRoundedRect(QRectF(162, 182, 48, 16), 6, 6);
  return image;
}

// A white pointing hand with a dark outline; the tip of the index finger is the hotspot.
QImage DrawHand(QPoint* hotspot) {
  QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath hand;
  // Each rounded part is united into one path, so the outline is stroked once around the whole
  // hand rather than around every part.
  auto add = [&hand](const QRectF& r, qreal radius) {
    QPainterPath part;
    part.addRoundedRect(r, radius, radius);
    hand = hand.united(part);
  };
  add(QRectF(8.5, 1.5, 5, 17), 2.5);    // index finger
  add(QRectF(13.5, 10.5, 4, 9), 2);     // middle finger
  add(QRectF(17.5, 11.5, 4, 8), 2);     // ring finger
  add(QRectF(21.5, 12.5, 4, 8), 2);     // little finger
  add(QRectF(8.5, 15.5, 17, 11), 4);    // palm
  add(QRectF(10.5, 24.5, 13, 6), 1.5);  // wrist
  QPainterPath thumb;
  // The thumb is centred on the origin: the turn rotates it about its own centre first, then moves
  // it to (7, 19).
  thumb.addRoundedRect(QRectF(-2.5, -2.5, 9, 5), 2.5, 2.5);
  QTransform turn;
  turn.translate(7, 19);
  turn.rotate(35);
  hand = hand.united(turn.map(thumb));
  p.setPen(QPen(QColor(0x10, 0x18, 0x24), 1.2));
  p.setBrush(Qt::white);
  p.drawPath(hand.simplified());
  p.setPen(QPen(QColor(0x10, 0x18, 0x24), 0.8));
  // These lines fall on the shared edges of the middle, ring and little finger rectangles, at x
  // 17.5 and 21.5.
  p.drawLine(QPointF(17.5, 13), QPointF(17.5, 18));
  p.drawLine(QPointF(21.5, 14), QPointF(21.5, 19));
  *hotspot = QPoint(10, 1);
  return image;
}

// The pointer for moving list entries: a small page with an up-and-down arrow.
QImage DrawDrag() {
  QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x1b, 0x3f, 0x73), 1.2));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(3.5, 6.5, 16, 20));
  p.setPen(QPen(QColor(0x8a, 0x9b, 0xb0), 2));
  for (int y : {11, 15, 19, 23}) p.drawLine(QPointF(7, y), QPointF(16, y));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x2f, 0x6d, 0xb5));
  p.drawPolygon(QPolygonF({QPointF(25, 1), QPointF(31, 9), QPointF(19, 9)}));
  p.drawPolygon(QPolygonF({QPointF(25, 31), QPointF(31, 23), QPointF(19, 23)}));
  // The shaft runs from y 8 to 24, overlapping both arrowheads, whose bases lie at y 9 and 23.
  p.drawRect(QRectF(23.5, 8, 3, 16));
  return image;
}

// The skin's drop-down arrow.
QImage DrawDownArrow() {
  QImage image(10, 6, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x23, 0x47, 0x6e));
  p.drawPolygon(QPolygonF({QPointF(0, 0), QPointF(10, 0), QPointF(5, 6)}));
  return image;
}

// One 32-bit image in the Windows icon/cursor container: type 1 icon, 2 cursor.
QByteArray IconFile(const QImage& picture, int type, QPoint hotspot) {
  // The container stores straight, not premultiplied, alpha.
  const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
  const int w = image.width();
  const int h = image.height();
  // The AND mask has one bit per pixel, with rows padded to whole 4-byte units: widths 1 to 32
  // give 4 bytes.
  const int mask_stride = ((w + 31) / 32) * 4;
  QByteArray bitmap;
  QDataStream out(&bitmap, QIODevice::WriteOnly);
  out.setByteOrder(QDataStream::LittleEndian);
  // This is a 40-byte bitmap info header. The height is doubled because the colour image and the
  // AND mask are counted together. For 32 by 32 the data size is 4096 + 128 = 4224 bytes.
  out << quint32(40) << qint32(w) << qint32(h * 2) << quint16(1) << quint16(32) << quint32(0)
      << quint32(w * h * 4 + mask_stride * h) << qint32(0) << qint32(0) << quint32(0) << quint32(0);
  // Rows go bottom-up, each pixel as blue, green, red, alpha.
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      const QRgb c = image.pixel(x, y);
      out << quint8(qBlue(c)) << quint8(qGreen(c)) << quint8(qRed(c)) << quint8(qAlpha(c));
    }
  }
  for (int y = h - 1; y >= 0; --y) {
    QByteArray row(mask_stride, '\0');
    for (int x = 0; x < w; ++x) {
      // Only fully transparent pixels get a mask bit, most significant bit first: x = 9 sets 0x40
      // in byte 1.
      if (qAlpha(image.pixel(x, y)) == 0) row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
    }
    out.writeRawData(row.constData(), row.size());
  }

  QByteArray file;
  QDataStream head(&file, QIODevice::WriteOnly);
  head.setByteOrder(QDataStream::LittleEndian);
  // The directory header: reserved zero, the type, and one image.
  head << quint16(0) << quint16(type) << quint16(1);
  // Width and height take one byte each, which holds the 32-pixel pointers written here.
  head << quint8(w) << quint8(h) << quint8(0) << quint8(0);
  // For a cursor, the fields that hold planes and bit count in an icon hold the hotspot instead.
  if (type == 2) {
    head << quint16(hotspot.x()) << quint16(hotspot.y());
  } else {
    head << quint16(1) << quint16(32);
  }
  // The bitmap follows the 6-byte header and the single 16-byte entry, so its offset is 22.
  head << quint32(bitmap.size()) << quint32(6 + 16);
  return file + bitmap;
}

void WriteFile(const QString& path, const QByteArray& data) {
  QFile file(path);
  // An open failure and a short write both end the tool.
  Check(file.open(QIODevice::WriteOnly) && file.write(data) == data.size(), path);
}

}  // namespace

int main(int argc, char* argv[]) {
  QGuiApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_assets ASSETS_FOLDER\n");
    return 2;
  }
  const QDir assets(QString::fromLocal8Bit(argv[1]));
  // Results are not checked here; a missing folder surfaces as a failed save below.
  assets.mkpath("icons");
  assets.mkpath("x");
  for (int size : {256, 128, 48, 32}) {
    const QImage icon = DrawIcon(size);
    const QString path = assets.filePath(QStringLiteral("icons/quendry_%1.png").arg(size));
    Check(icon.save(path, "PNG"), path);
  }
  const QString arrow = assets.filePath("x/down_arrow.png");
  Check(DrawDownArrow().save(arrow, "PNG"), arrow);
  QPoint hotspot;
  WriteFile(assets.filePath("HAND-M.CUR"), IconFile(DrawHand(&hotspot), 2, hotspot));
  // An icon-type file writes planes and bit count in place of a hotspot, so the point given is
  // ignored.
  WriteFile(assets.filePath("drag.ico"), IconFile(DrawDrag(), 1, QPoint()));
  return 0;
}
