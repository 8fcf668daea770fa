/*
 * Parses the bytes of an icon (type 1) or cursor (type 2) directory into a QCursor. It checks the
 * six-byte header and then picks the entry with the widest image. That image is decoded as PNG
 * through Qt, or otherwise as an uncompressed 24- or 32-bit bitmap. The hot spot comes from a
 * cursor entry, or is the image centre for an icon. Every read goes through Reader after a Has
 * bounds check, every failure throws std::runtime_error, and LoadCursorFile adds the path to the
 * message.
 */
#include "ui/cursor_file.h"

#include <QFile>
#include <QImage>
#include <QPixmap>
#include <cstdint>
#include <stdexcept>

namespace quendry {

namespace {

constexpr int kDirectoryHeaderSize = 6;
constexpr int kDirectoryEntrySize = 16;
constexpr int kBitmapHeaderSize = 40;
constexpr std::uint16_t kIconType = 1;
constexpr std::uint16_t kCursorType = 2;

// Little-endian reads over data that must outlive the Reader; U8, U16 and U32 do no bounds check
// of their own, so callers test Has first.
struct Reader {
  const QByteArray& data;

  bool Has(qint64 offset, qint64 length) const {
    // Offsets come from 32-bit fields, so offset + length fits in qint64 without overflow.
    return offset >= 0 && length >= 0 && offset + length <= data.size();
  }
  std::uint32_t U8(qint64 at) const { return static_cast<std::uint8_t>(data[at]); }
  std::uint32_t U16(qint64 at) const { return U8(at) | (U8(at + 1) << 8); }
  std::uint32_t U32(qint64 at) const { return U16(at) | (U16(at + 2) << 16); }
};

[[noreturn]] void Fail() { throw std::runtime_error("Not a readable cursor or icon file"); }

// An uncompressed bitmap: XOR colour rows bottom-up, then the 1-bit AND mask.
QImage DecodeBitmap(const Reader& in, qint64 at, qint64 length) {
  if (!in.Has(at, kBitmapHeaderSize) || length < kBitmapHeaderSize) Fail();
  const auto width = static_cast<std::int32_t>(in.U32(at + 4));
  // The stored height is halved, since the bitmap's height spans the colour rows and the mask rows
  // together.
  const auto height = static_cast<std::int32_t>(in.U32(at + 8)) / 2;
  const std::uint32_t bits = in.U16(at + 14);
  const std::uint32_t compression = in.U32(at + 16);
  if (width <= 0 || height <= 0 || width > 1024 || height > 1024 || compression != 0 ||
      (bits != 24 && bits != 32)) {
    Fail();
  }
  const qint64 header = in.U32(at);
  // Rows are padded to four bytes: a width of 10 at 24 bits gives (240 + 31) / 32 * 4 = 32 bytes,
  // and its mask gives (10 + 31) / 32 * 4 = 4.
  const qint64 colour_stride = ((width * bits + 31) / 32) * 4;
  const qint64 mask_stride = ((width + 31) / 32) * 4;
  const qint64 colour_at = at + header;
  const qint64 mask_at = colour_at + colour_stride * height;
  // The colour rows must lie within both the data and the entry's stated length.
  if (header < kBitmapHeaderSize || !in.Has(colour_at, colour_stride * height) ||
      colour_at + colour_stride * height > at + length) {
    Fail();
  }
  // A mask that runs past the data is skipped rather than refused.
  const bool has_mask = in.Has(mask_at, mask_stride * height);

  QImage image(width, height, QImage::Format_ARGB32);
  bool any_alpha = false;
  for (int y = 0; y < height; ++y) {
    // Rows are stored bottom-up, so image row y reads stored row height-1-y.
    const qint64 row = colour_at + colour_stride * (height - 1 - y);
    for (int x = 0; x < width; ++x) {
      const qint64 pixel = row + x * (bits / 8);
      // Pixels are stored blue, green, red (then alpha), hence offsets 2, 1, 0 for red, green,
      // blue.
      const std::uint32_t alpha = bits == 32 ? in.U8(pixel + 3) : 255;
      any_alpha = any_alpha || (bits == 32 && alpha != 0);
      image.setPixel(x, y,
                     qRgba(static_cast<int>(in.U8(pixel + 2)), static_cast<int>(in.U8(pixel + 1)),
                           static_cast<int>(in.U8(pixel)), static_cast<int>(alpha)));
    }
  }
  // The mask is used only when no pixel has nonzero alpha, as for a 24-bit image or a 32-bit one
  // whose alpha is all zero; a set mask bit, read most significant bit first, makes the pixel
  // transparent.
  if (has_mask && !any_alpha) {
    for (int y = 0; y < height; ++y) {
      const qint64 row = mask_at + mask_stride * (height - 1 - y);
      for (int x = 0; x < width; ++x) {
        const bool transparent = (in.U8(row + x / 8) >> (7 - x % 8)) & 1;
        const QRgb rgb = image.pixel(x, y);
        image.setPixel(x, y, qRgba(qRed(rgb), qGreen(rgb), qBlue(rgb), transparent ? 0 : 255));
      }
    }
  }
  return image;
}

}  // namespace

QCursor CursorFromCursorFileData(const QByteArray& data) {
  const Reader in{data};
  // The first field must be zero.
  if (!in.Has(0, kDirectoryHeaderSize) || in.U16(0) != 0) Fail();
  const std::uint32_t type = in.U16(2);
  const int count = static_cast<int>(in.U16(4));
  if ((type != kIconType && type != kCursorType) || count == 0 ||
      !in.Has(kDirectoryHeaderSize, qint64{kDirectoryEntrySize} * count)) {
    Fail();
  }

  int best = 0;
  std::uint32_t best_size = 0;
  for (int i = 0; i < count; ++i) {
    const qint64 entry = kDirectoryHeaderSize + qint64{kDirectoryEntrySize} * i;
    // A width byte of 0 stands for 256; on equal widths the earlier entry is kept.
    const std::uint32_t size = in.U8(entry) == 0 ? 256 : in.U8(entry);
    if (size > best_size) {
      best = i;
      best_size = size;
    }
  }
  const qint64 entry = kDirectoryHeaderSize + qint64{kDirectoryEntrySize} * best;
  // The entry's data length sits at offset 8 and its data offset at 12.
  const qint64 length = in.U32(entry + 8);
  const qint64 at = in.U32(entry + 12);
  if (!in.Has(at, length)) Fail();

  static const QByteArray kPngSignature("\x89PNG\r\n\x1a\n", 8);
  QImage image;
  if (data.mid(at, kPngSignature.size()) == kPngSignature) {
    image = QImage::fromData(data.mid(at, length), "PNG");
    if (image.isNull()) Fail();
  } else {
    image = DecodeBitmap(in, at, length);
  }
  int hot_x = image.width() / 2;
  int hot_y = image.height() / 2;
  if (type == kCursorType) {
    // Cursor entries hold the hot spot at offsets 4 and 6 of the entry.
    hot_x = static_cast<int>(in.U16(entry + 4));
    hot_y = static_cast<int>(in.U16(entry + 6));
  }
  return QCursor(QPixmap::fromImage(image), hot_x, hot_y);
}

QCursor LoadCursorFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw std::runtime_error(file.errorString().toStdString() + ": " + path.toStdString());
  }
  // Adds the path to a decoding error's message; exceptions of other types pass through unchanged.
  try {
    return CursorFromCursorFileData(file.readAll());
  } catch (const std::runtime_error& error) {
    throw std::runtime_error(std::string(error.what()) + ": " + path.toStdString());
  }
}

}  // namespace quendry
