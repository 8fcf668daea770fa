#include "text/text_detection.h"

#include "text/byte_order_marks.h"

namespace quendry {
namespace {

constexpr char32_t kLf = 0x0A;

// Whether a code point can stand in a text file: no NUL, no control but tab, LF, FF and
// CR, no surrogate, no noncharacter U+FFFE or U+FFFF.
bool IsTextCharacter(char32_t c) {
  if (c < 0x20) return c == '\t' || c == '\n' || c == '\f' || c == '\r';
  if (c >= 0x7F && c <= 0x9F) return false;
  if (c >= 0xD800 && c <= 0xDFFF) return false;
  return c != 0xFFFE && c != 0xFFFF && c <= 0x10FFFF;
}

// The unit of `width` bytes at a byte offset, in one byte order.
char32_t UnitAt(std::string_view bytes, std::size_t at, std::size_t width, bool big_endian) {
  char32_t unit = 0;
  for (std::size_t i = 0; i < width; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[big_endian ? at + i : at + width - 1 - i]);
    unit = unit << 8 | byte;
  }
  return unit;
}

bool IsLead(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsTrail(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

bool LooksLikeUtf16(std::string_view bytes, bool big_endian) {
  const std::size_t units = bytes.size() / 2;
  std::size_t high_nuls = 0;  // units U+0001..U+00FF: their high byte is NUL
  std::size_t low_nuls = 0;
  std::size_t line_feeds = 0;
  for (std::size_t i = 0; i < units; ++i) {
    const char32_t unit = UnitAt(bytes, 2 * i, 2, big_endian);
    if (IsLead(unit)) {
      // A pair cut by the end of the part read is no sign of anything.
      if (i + 1 == units) break;
      if (!IsTrail(UnitAt(bytes, 2 * i + 2, 2, big_endian))) return false;
      ++i;
      continue;
    }
    if (!IsTextCharacter(unit)) return false;
    high_nuls += unit <= 0xFF;
    low_nuls += (unit & 0xFF) == 0;
    line_feeds += unit == kLf;
  }
  return high_nuls > low_nuls && (2 * high_nuls >= units || line_feeds >= 2);
}

bool LooksLikeUtf32(std::string_view bytes, bool big_endian) {
  const std::size_t units = bytes.size() / 4;
  for (std::size_t i = 0; i < units; ++i) {
    const char32_t unit = UnitAt(bytes, 4 * i, 4, big_endian);
    // Planes 4 to 13 hold no characters; their units would be pairs of UTF-16 controls.
    if (unit >= 0x40000 || !IsTextCharacter(unit)) return false;
  }
  return units > 0;
}

}  // namespace

TextForm DetectTextForm(std::string_view start, BinaryFiles binary_files) {
  if (start.starts_with(kUtf32BigEndianMark) || start.starts_with(kUtf32LittleEndianMark)) {
    return {TextLayout::kUtf32, kLongestMarkSize};
  }
  if (start.starts_with(kUtf16LittleEndianMark)) {
    return {TextLayout::kUtf16LittleEndian, kUtf16LittleEndianMark.size()};
  }
  if (start.starts_with(kUtf16BigEndianMark)) {
    return {TextLayout::kUtf16BigEndian, kUtf16BigEndianMark.size()};
  }
  const TextForm bytes{TextLayout::kBytes, start.starts_with(kUtf8Mark) ? kUtf8Mark.size() : 0};
  if (binary_files == BinaryFiles::kProcessAsBytes || start.find('\0') == std::string_view::npos) {
    return bytes;
  }
  if (LooksLikeUtf16(start, false)) return {TextLayout::kUtf16LittleEndian, 0};
  if (LooksLikeUtf16(start, true)) return {TextLayout::kUtf16BigEndian, 0};
  if (LooksLikeUtf32(start, false) || LooksLikeUtf32(start, true)) return {TextLayout::kUtf32, 0};
  return {TextLayout::kBinary, 0};
}

}  // namespace quendry
