/*
 * Converts a UTF-8 replacement text into a file's code page one character at a time. A character
 * the code page has no bytes for aborts the conversion with an error naming it by its UTF-8 form
 * and U+ number.
 */
#include "engine/replacement_text.h"

#include <unicode/utf8.h>

#include <cstdio>
#include <optional>

#include "text/utf8.h"

namespace quendry {
namespace {

std::string CharacterName(std::int32_t character) {
  char bytes[U8_MAX_LENGTH];
  std::int32_t length = 0;
  U8_APPEND_UNSAFE(bytes, length, character);
  char number[16];
  // %04X pads to four hex digits at least, e.g. U+00E9, while a supplementary character shows
  // five, e.g. U+1F600.
  std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(character));
  std::string name = "'";
  name.append(bytes, static_cast<std::size_t>(length)).append("' (").append(number).append(")");
  return name;
}

}  // namespace

ReplacementNotWritable::ReplacementNotWritable(std::int32_t character)
    : std::runtime_error("the replacement text's " + CharacterName(character) +
                         " has no byte in the file's code page") {}

std::string EncodedReplacement(std::string_view text_utf8, const CodePage* code_page) {
  if (code_page == nullptr || code_page->is_utf8()) return std::string(text_utf8);
  std::string encoded;
  const auto* p = reinterpret_cast<const unsigned char*>(text_utf8.data());
  const auto* end = p + text_utf8.size();
  while (p < end) {
    const Utf8Unit unit = DecodeUtf8(p, end);
    const std::optional<std::string> bytes =
        code_page->Encode(std::string_view(reinterpret_cast<const char*>(p), unit.length));
    if (!bytes) throw ReplacementNotWritable(unit.code_point);
    encoded += *bytes;
    p += unit.length;
  }
  return encoded;
}

}  // namespace quendry
