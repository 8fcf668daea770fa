/*
 * Chooses how a file's text is decoded. The first kDetectionSize bytes are checked for byte-order
 * marks and UTF-16, which decide first. Otherwise, under the automatic encoding, a full scan for
 * valid UTF-8 chooses between UTF-8 and the fallback. The input is rewound after each read.
 */
#include "cli/text_decoding.h"

#include <algorithm>
#include <memory>

#include "text/byte_order_marks.h"
#include "text/utf8.h"

namespace quendry {
namespace {

// 256 KiB, that is 262144 bytes per block.
constexpr std::size_t kReadBytes = std::size_t{256} << 10;

// Reads the input through, from its start.
bool IsAllUtf8(InputFile& input) {
  const auto block = std::make_unique_for_overwrite<char[]>(kReadBytes);
  std::size_t carried = 0;  // bytes of a sequence the previous block cut short
  for (;;) {
    const std::size_t got = input.Read(block.get() + carried, kReadBytes - carried);
    // A read short of the room asked for means the input ended, and only then is a sequence cut
    // off by the end checked as it stands.
    const bool at_end = got < kReadBytes - carried;
    const char* const filled_end = block.get() + carried + got;
    const char* const whole_end =
        at_end ? filled_end : WholeUtf8SequencesEnd(block.get(), filled_end);
    if (!IsValidUtf8(block.get(), whole_end)) return false;
    if (at_end) return true;
    // For example, a block ending in the first two bytes of a three-byte character carries 2; they
    // move to the front, and the next Read completes them.
    carried = static_cast<std::size_t>(filled_end - whole_end);
    std::copy(whole_end, filled_end, block.get());
  }
}

}  // namespace

TextDecoding DecodingOf(InputFile& input, const TextEncoding& encoding, BinaryFiles binary_files) {
  std::string start(kDetectionSize, '\0');
  // A file shorter than kDetectionSize gives a shorter start.
  start.resize(input.Read(start.data(), start.size()));
  input.Rewind();
  const TextForm form = DetectTextForm(start, binary_files);
  switch (form.layout) {
    case TextLayout::kUtf16LittleEndian:
      return {"UTF-16LE", form.mark_size > 0 ? kUtf16LittleEndianMark : ""};
    case TextLayout::kUtf16BigEndian:
      return {"UTF-16BE", form.mark_size > 0 ? kUtf16BigEndianMark : ""};
    case TextLayout::kUtf32:
    case TextLayout::kBinary:
    case TextLayout::kBytes:
      break;
  }
  const std::string_view utf8_mark = form.mark_size > 0 ? kUtf8Mark : "";
  // Without automatic detection, the fallback alone decides whether the text is taken as UTF-8.
  bool utf8 = encoding.fallback().is_utf8();
  if (encoding.is_auto()) {
    utf8 = IsAllUtf8(input);
    input.Rewind();
  }
  if (utf8) return {"", utf8_mark};
  return {encoding.fallback().name(), ""};
}

}  // namespace quendry
