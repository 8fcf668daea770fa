#pragma once

#include <cstddef>
#include <string_view>

namespace quendry {

// How many bytes at the start of a file decide how it is read.
inline constexpr std::size_t kDetectionSize = std::size_t{256} << 10;

enum class TextLayout {
  kBytes,  // 8-bit text: UTF-8 or a single-byte code page
  kUtf16LittleEndian,
  kUtf16BigEndian,
  kUtf32,   // refused
  kBinary,  // refused
};

// What to do with files that look binary.
enum class BinaryFiles {
  kRefuse,
  kProcessAsBytes,  // and guess no UTF-16 or UTF-32 without a byte-order mark
};

struct TextForm {
  TextLayout layout;
  std::size_t mark_size;  // bytes of the byte-order mark the file starts with, or 0
};

// How a file is read, from its first kDetectionSize bytes (all of a shorter file).
// A byte-order mark decides: 00 00 FE FF and FF FE 00 00 are UTF-32, FE FF and FF FE
// UTF-16. Without one, text holding no NUL byte is 8-bit text (mark_size 3 when it
// starts with the UTF-8 mark). Text with a NUL byte is UTF-16 of one byte order when
// all of it reads as text characters in that order (no U+0000, no control other than
// tab, LF, FF and CR, no unpaired surrogate, no U+FFFE or U+FFFF), more of its NUL bytes
// are high bytes of a unit than low ones, and either at least half of its units lie in
// U+0001..U+00FF or at least two are LF; it is UTF-32 when all of it reads as text
// characters below U+40000 in 32-bit units of one byte order; anything else is binary.
TextForm DetectTextForm(std::string_view start, BinaryFiles binary_files);

}  // namespace quendry
