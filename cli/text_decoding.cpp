#include "cli/text_decoding.h"

#include <algorithm>
#include <memory>

#include "text/byte_order_marks.h"
#include "text/utf8.h"

namespace quendry {
namespace {

constexpr std::size_t kReadBytes = std::size_t{256} << 10;

// Where the bytes end once a UTF-8 sequence cut short by the end of the block is left out.
std::size_t WholeSequencesEnd(const char* begin, std::size_t size) {
  for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
    const auto byte = static_cast<unsigned char>(begin[size - back]);
    if ((byte & 0xC0) == 0x80) continue;
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return back < length ? size - back : size;
  }
  return size;
}

// Reads the input through, from its start.
bool IsAllUtf8(InputFile& input) {
  const auto block = std::make_unique_for_overwrite<char[]>(kReadBytes);
  std::size_t carried = 0;  // bytes of a sequence the previous block cut short
  for (;;) {
    const std::size_t got = input.Read(block.get() + carried, kReadBytes - carried);
    const std::size_t filled = carried + got;
    const bool at_end = got < kReadBytes - carried;
    const std::size_t whole = at_end ? filled : WholeSequencesEnd(block.get(), filled);
    if (!IsValidUtf8(block.get(), block.get() + whole)) return false;
    if (at_end) return true;
    carried = filled - whole;
    std::copy(block.get() + whole, block.get() + filled, block.get());
  }
}

}  // namespace

TextDecoding DecodingOf(InputFile& input, const TextEncoding& encoding, BinaryFiles binary_files) {
  std::string start(kDetectionSize, '\0');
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
  bool utf8 = encoding.fallback().is_utf8();
  if (encoding.is_auto()) {
    utf8 = IsAllUtf8(input);
    input.Rewind();
  }
  if (utf8) return {"", utf8_mark};
  return {encoding.fallback().name(), ""};
}

}  // namespace quendry
