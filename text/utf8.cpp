/*
 * Decodes UTF-8 one unit at a time under strict rules: overlong forms, surrogates and values past
 * U+10FFFF are refused, and an invalid lead counts as a unit of one byte. IsValidUtf8 and
 * StartOfUtf8UnitEndingAt build on DecodeUtf8. WholeUtf8SequencesEnd judges only by lead-byte
 * patterns in the last four bytes.
 */
#include "text/utf8.h"

#include <cstdint>
#include <cstring>

namespace quendry {
namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Whether the sixteen bytes at p are plain ASCII, two words at a time.
bool IsAscii16(const unsigned char* p) {
  // memcpy reads the two words without alignment or aliasing concerns.
  std::uint64_t words[2];
  std::memcpy(words, p, sizeof words);
  return ((words[0] | words[1]) & 0x8080808080808080u) == 0;
}

}  // namespace

const unsigned char* StartOfUtf8UnitEndingAt(const unsigned char* first, const unsigned char* at,
                                             const unsigned char* end) {
  // Only a byte that is no continuation byte can start a character, and it always starts
  // a unit.
  if (!IsContinuation(at[-1])) return at - 1;
  // A unit is at most four bytes, so its lead lies at most three bytes before at-1. For example,
  // E2 82 AC ending at `at` finds E2 at at-3, decodes length 3 and returns at-3; a lead whose
  // decoded length differs leaves at-1 as a stray byte on its own.
  for (const unsigned char* lead = at - 2; lead >= first && lead >= at - 4; --lead) {
    if (!IsContinuation(*lead))
      return DecodeUtf8(lead, end).length == static_cast<std::size_t>(at - lead) ? lead : at - 1;
  }
  // No lead within reach, so the continuation byte stands alone.
  return at - 1;
}

Utf8Unit DecodeUtf8(const unsigned char* p, const unsigned char* end) {
  // Length 1 makes the next decode start at the following byte.
  constexpr Utf8Unit kInvalid{-1, 1};
  const unsigned char lead = p[0];
  if (lead < 0x80) return {lead, 1};
  const std::ptrdiff_t available = end - p;
  // C0 and C1 are excluded because they can only form overlong two-byte forms; F5..FF and bare
  // continuation bytes fall to the end.
  if (lead >= 0xC2 && lead <= 0xDF) {
    if (available < 2 || !IsContinuation(p[1])) return kInvalid;
    return {((lead & 0x1F) << 6) | (p[1] & 0x3F), 2};
  }
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (available < 3 || !IsContinuation(p[1]) || !IsContinuation(p[2])) return kInvalid;
    if (lead == 0xE0 && p[1] < 0xA0) return kInvalid;  // overlong
    if (lead == 0xED && p[1] > 0x9F) return kInvalid;  // surrogate
    return {((lead & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F), 3};
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (available < 4 || !IsContinuation(p[1]) || !IsContinuation(p[2]) || !IsContinuation(p[3])) {
      return kInvalid;
    }
    if (lead == 0xF0 && p[1] < 0x90) return kInvalid;  // overlong
    if (lead == 0xF4 && p[1] > 0x8F) return kInvalid;  // past U+10FFFF
    return {((lead & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F),
            4};
  }
  return kInvalid;
}

bool IsValidUtf8(const char* begin, const char* end) {
  const auto* p = reinterpret_cast<const unsigned char*>(begin);
  const auto* stop = reinterpret_cast<const unsigned char*>(end);
  while (p < stop) {
    while (stop - p >= 16 && IsAscii16(p)) p += 16;
    if (p == stop) break;
    const Utf8Unit unit = DecodeUtf8(p, stop);
    // An invalid unit anywhere makes the whole range invalid.
    if (unit.code_point < 0) return false;
    p += unit.length;
  }
  return true;
}

const char* WholeUtf8SequencesEnd(const char* begin, const char* end) {
  // Looks at the last four bytes at most. The first byte found that is not a continuation byte is
  // taken as a lead; if its sequence needs more bytes than remain, the range ends before it. For
  // example, text ending E2 82 loses those two bytes. Four or fewer continuation bytes with no
  // lead leave end as it is.
  for (const char* p = end; p > begin && end - p < 4;) {
    const auto byte = static_cast<unsigned char>(*--p);
    if (IsContinuation(byte)) continue;
    const std::ptrdiff_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return end - p < length ? p : end;
  }
  return end;
}

}  // namespace quendry
