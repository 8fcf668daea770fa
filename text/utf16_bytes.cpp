/*
 * Converts UTF-16 bytes of either byte order into bytes that follow the UTF-8 pattern, and
 * converts them back. Utf16Decoder keeps no state: Decode returns where it stopped, and the caller
 * must resubmit the bytes left over (a lone last byte or a lead surrogate whose partner may
 * follow). Utf16Encoder keeps a UTF-8 sequence cut short in pending_ from one Encode call to the
 * next. On x86-64 both directions first take 16-byte ASCII runs with SSE2; elsewhere those helpers
 * return p unchanged, and the per-unit loops do all the work.
 */
#include "text/utf16_bytes.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#endif
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace quendry {
namespace {

// Bytes in the sequence a lead byte of decoded text starts.
std::size_t SequenceLength(unsigned char lead) {
  // Judges by the lead byte alone and relies on the text having the decoder's pattern: 0xC3 gives
  // 2, 0xE2 gives 3, 0xF0 gives 4.
  if (lead < 0x80) return 1;
  if (lead < 0xE0) return 2;
  return lead < 0xF0 ? 3 : 4;
}

char* WriteCodePoint(std::uint32_t code, char* to) {
  int length = 0;
  // The macro writes one to four bytes with no bounds check; room comes from Utf16Decoder::Room,
  // where each two-byte unit needs at most three bytes and a four-byte pair needs four.
  U8_APPEND_UNSAFE(to, length, code);
  return to + length;
}

#if defined(__x86_64__)
// Plain ASCII runs, eight units or sixteen bytes a step, as most text is.
const unsigned char* DecodeAsciiUnits(const unsigned char* p, const unsigned char* end,
                                      bool big_endian, char*& to) {
  // A 16-bit unit is ASCII exactly when the bits of 0xFF80 are all zero.
  const __m128i non_ascii = _mm_set1_epi16(static_cast<short>(0xFF80));
  for (; end - p >= 16; p += 16, to += 8) {
    __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // Swaps the two bytes of each lane so that the comparison and pack see native unit values.
    if (big_endian) units = _mm_or_si128(_mm_slli_epi16(units, 8), _mm_srli_epi16(units, 8));
    const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(units, non_ascii), _mm_setzero_si128());
    // Every lane that is all ASCII sets two mask bits. Any other unit stops the loop at the start
    // of its 16-byte block, so the scalar loop redoes that block, including the ASCII units in it.
    if (_mm_movemask_epi8(ascii) != 0xFFFF) break;
    // All eight values are below 0x80, so the saturating pack narrows them unchanged into eight
    // bytes.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_packus_epi16(units, units));
  }
  return p;
}

const unsigned char* EncodeAsciiBytes(const unsigned char* p, const unsigned char* end,
                                      bool big_endian, char*& to) {
  for (; end - p >= 16; p += 16, to += 32) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // A set high bit in any of the sixteen bytes ends the fast path at this block.
    if (_mm_movemask_epi8(bytes) != 0) break;
    const __m128i zero = _mm_setzero_si128();
    // Interleaving with zero puts each byte in the low half of a unit, giving (byte, 0)
    // little-endian or (0, byte) big-endian, so 16 bytes become 32.
    const __m128i low =
        big_endian ? _mm_unpacklo_epi8(zero, bytes) : _mm_unpacklo_epi8(bytes, zero);
    const __m128i high =
        big_endian ? _mm_unpackhi_epi8(zero, bytes) : _mm_unpackhi_epi8(bytes, zero);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16), high);
  }
  return p;
}
#else
const unsigned char* DecodeAsciiUnits(const unsigned char* p, const unsigned char*, bool, char*&) {
  return p;
}

const unsigned char* EncodeAsciiBytes(const unsigned char* p, const unsigned char*, bool, char*&) {
  return p;
}
#endif

}  // namespace

Utf16Decoder::Decoded Utf16Decoder::Decode(const char* begin, const char* end, bool at_end,
                                           char* to) const {
  const auto* p = reinterpret_cast<const unsigned char*>(begin);
  const auto* stop = reinterpret_cast<const unsigned char*>(end);
  // Builds a unit from two bytes in the decoder's byte order.
  const auto unit_at = [this](const unsigned char* at) {
    return static_cast<std::uint16_t>(big_endian_ ? at[0] << 8 | at[1] : at[1] << 8 | at[0]);
  };
  for (;;) {
    p = DecodeAsciiUnits(p, stop, big_endian_, to);
    // A lone last byte is left for the caller; the returned stop points at it.
    if (stop - p < 2) break;
    const std::uint16_t unit = unit_at(p);
    if (U16_IS_LEAD(unit)) {
      // With fewer than four bytes and more input to come, stop before the lead surrogate so that
      // it can pair with the next piece; at_end lets it fall through and be written alone.
      if (stop - p < 4 && !at_end) break;
      if (stop - p >= 4 && U16_IS_TRAIL(unit_at(p + 2))) {
        // For example, the pair D83D DE00 gives U+1F600, written as F0 9F 98 80.
        to = WriteCodePoint(static_cast<std::uint32_t>(U16_GET_SUPPLEMENTARY(unit, unit_at(p + 2))),
                            to);
        p += 4;
        continue;
      }
    }
    // A surrogate alone takes the three-byte pattern as any other unit of its size.
    to = WriteCodePoint(unit, to);
    p += 2;
  }
  return {reinterpret_cast<const char*>(p), to};
}

// Writes the unit's two bytes in the encoder's byte order.
char* Utf16Encoder::AppendUnit(char16_t unit, char* to) const {
  const auto high = static_cast<char>(unit >> 8);
  const auto low = static_cast<char>(unit & 0xFF);
  to[0] = big_endian_ ? high : low;
  to[1] = big_endian_ ? low : high;
  return to + 2;
}

// Rebuilds the value from the bits without checking continuation bytes, so the three bytes of a
// lone surrogate give back its unit: ED A0 80 yields 0xD000 | 0x800 | 0 = 0xD800, and the round
// trip is byte for byte.
char* Utf16Encoder::EncodeSequence(const unsigned char* sequence, std::size_t length,
                                   char* to) const {
  const unsigned char lead = sequence[0];
  switch (length) {
    case 1:
      return AppendUnit(lead, to);
    case 2:
      return AppendUnit(static_cast<char16_t>((lead & 0x1F) << 6 | (sequence[1] & 0x3F)), to);
    case 3:
      return AppendUnit(static_cast<char16_t>((lead & 0x0F) << 12 | (sequence[1] & 0x3F) << 6 |
                                              (sequence[2] & 0x3F)),
                        to);
    default: {
      const std::uint32_t code = static_cast<std::uint32_t>(lead & 0x07) << 18 |
                                 static_cast<std::uint32_t>(sequence[1] & 0x3F) << 12 |
                                 static_cast<std::uint32_t>(sequence[2] & 0x3F) << 6 |
                                 (sequence[3] & 0x3F);
      // Lead surrogate first, then trail: U+1F600 becomes D83D then DE00.
      return AppendUnit(U16_TRAIL(code), AppendUnit(U16_LEAD(code), to));
    }
  }
}

void Utf16Encoder::Encode(std::string_view decoded, std::string& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(decoded.data());
  const auto* end = p + decoded.size();
  // No byte gives more than two bytes, and a character finished from before four.
  const std::size_t old_size = out.size();
  out.resize(old_size + 2 * decoded.size() + 4);
  char* to = out.data() + old_size;
  if (!pending_.empty()) {
    const std::size_t wanted = SequenceLength(static_cast<unsigned char>(pending_[0]));
    // Take only the bytes the held sequence still lacks. For example, pending E2 82 wants one more
    // byte; if decoded is shorter than what is lacking, all of it is taken, p reaches end and the
    // loop below does not run.
    const auto taken = std::min(wanted - pending_.size(), decoded.size());
    pending_.append(decoded.substr(0, taken));
    p += taken;
    if (pending_.size() == wanted) {
      to = EncodeSequence(reinterpret_cast<const unsigned char*>(pending_.data()), wanted, to);
      pending_.clear();
    }
  }
  while (p < end) {
    p = EncodeAsciiBytes(p, end, big_endian_, to);
    if (p == end) break;
    const std::size_t length = SequenceLength(*p);
    // A sequence cut short at the end is kept for the next call; pending_ is always empty here,
    // since a partial pending_ means p already reached end.
    if (static_cast<std::size_t>(end - p) < length) {
      pending_.assign(reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p));
      break;
    }
    to = EncodeSequence(p, length, to);
    p += length;
  }
  // Shrinks out to the bytes actually written, dropping the unused room reserved above.
  out.resize(static_cast<std::size_t>(to - out.data()));
}

}  // namespace quendry
