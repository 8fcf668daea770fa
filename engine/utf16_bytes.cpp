/*
 * Converts UTF-16 bytes of either byte order to UTF-8, and the encoder turns that output back into
 * the same bytes. A lone surrogate becomes its own three-byte sequence. A trailing odd byte
 * becomes a two-byte sequence whose lead is 0xF8 or above, which the encoder reads back as that
 * single byte. The decoder stops before a unit cut off at the buffer end unless at_end. The
 * encoder keeps an unfinished sequence in pending_ between calls, so it must get the decoded text
 * in order.
 */
#include "engine/utf16_bytes.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace quendry {
namespace {

constexpr unsigned char kOddByteLead = 0xF8;

// Bytes in the sequence a lead byte of decoded text starts.
std::size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  // Leads from 0xF8 up mark the two-byte form of an odd trailing byte.
  return lead < kOddByteLead ? 4 : 2;
}

void AppendCodePoint(std::uint32_t code, std::string& out) {
  char bytes[U8_MAX_LENGTH];
  int length = 0;
  U8_APPEND_UNSAFE(bytes, length, code);
  out.append(bytes, static_cast<std::size_t>(length));
}

}  // namespace

const char* Utf16Decoder::Decode(const char* begin, const char* end, bool at_end,
                                 std::string& out) const {
  const auto* p = reinterpret_cast<const unsigned char*>(begin);
  const auto* stop = reinterpret_cast<const unsigned char*>(end);
  const auto unit_at = [this](const unsigned char* at) {
    return static_cast<std::uint16_t>(big_endian_ ? at[0] << 8 | at[1] : at[1] << 8 | at[0]);
  };
  for (; stop - p >= 2; p += 2) {
    const std::uint16_t unit = unit_at(p);
    if (unit < 0x80) {
      out.push_back(static_cast<char>(unit));
      continue;
    }
    if (U16_IS_LEAD(unit)) {
      // A lead surrogate in the last two bytes waits for more input; at the end it is kept as a
      // lone surrogate.
      if (stop - p < 4 && !at_end) break;
      if (stop - p >= 4 && U16_IS_TRAIL(unit_at(p + 2))) {
        AppendCodePoint(static_cast<std::uint32_t>(U16_GET_SUPPLEMENTARY(unit, unit_at(p + 2))),
                        out);
        p += 2;
        continue;
      }
    }
    // A surrogate alone takes the three-byte pattern as any other unit of its size.
    AppendCodePoint(unit, out);
  }
  if (stop - p == 1 && at_end) {
    // A final byte 0x41 becomes F9 81: its top two bits join the lead, its low six bits follow.
    out.push_back(static_cast<char>(kOddByteLead | *p >> 6));
    out.push_back(static_cast<char>(0x80 | (*p & 0x3F)));
    ++p;
  }
  // Bytes not consumed, an unfinished pair or odd byte, are for the caller to give again with what
  // follows.
  return reinterpret_cast<const char*>(p);
}

void Utf16Encoder::AppendUnit(char16_t unit, std::string& out) const {
  const auto high = static_cast<char>(unit >> 8);
  const auto low = static_cast<char>(unit & 0xFF);
  out.push_back(big_endian_ ? high : low);
  out.push_back(big_endian_ ? low : high);
}

void Utf16Encoder::EncodeSequence(const unsigned char* sequence, std::size_t length,
                                  std::string& out) const {
  const unsigned char lead = sequence[0];
  switch (length) {
    case 1:
      AppendUnit(lead, out);
      return;
    case 2:
      if (lead >= kOddByteLead) {
        // Reverses the odd-byte form: F9 81 gives the single byte 0x41, written with no partner.
        out.push_back(static_cast<char>((lead & 0x03) << 6 | (sequence[1] & 0x3F)));
        return;
      }
      AppendUnit(static_cast<char16_t>((lead & 0x1F) << 6 | (sequence[1] & 0x3F)), out);
      return;
    case 3:
      AppendUnit(static_cast<char16_t>((lead & 0x0F) << 12 | (sequence[1] & 0x3F) << 6 |
                                       (sequence[2] & 0x3F)),
                 out);
      return;
    default: {
      const std::uint32_t code = static_cast<std::uint32_t>(lead & 0x07) << 18 |
                                 static_cast<std::uint32_t>(sequence[1] & 0x3F) << 12 |
                                 static_cast<std::uint32_t>(sequence[2] & 0x3F) << 6 |
                                 (sequence[3] & 0x3F);
      // The four-byte sequence's code point is split into a lead and a trail surrogate.
      AppendUnit(U16_LEAD(code), out);
      AppendUnit(U16_TRAIL(code), out);
      return;
    }
  }
}

void Utf16Encoder::Encode(std::string_view decoded, std::string& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(decoded.data());
  const auto* end = p + decoded.size();
  if (!pending_.empty()) {
    const std::size_t wanted = SequenceLength(static_cast<unsigned char>(pending_[0]));
    // If pending_ is still short, all the new text went into it and the sequence waits for the
    // next call.
    const auto taken = std::min(wanted - pending_.size(), static_cast<std::size_t>(end - p));
    pending_.append(reinterpret_cast<const char*>(p), taken);
    p += taken;
    if (pending_.size() < wanted) return;
    EncodeSequence(reinterpret_cast<const unsigned char*>(pending_.data()), wanted, out);
    pending_.clear();
  }
  while (p < end) {
    if (*p < 0x80) {
      AppendUnit(*p++, out);
      continue;
    }
    const std::size_t length = SequenceLength(*p);
    if (static_cast<std::size_t>(end - p) < length) {
      // An unfinished sequence at the end is kept for the next Encode.
      pending_.assign(reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p));
      return;
    }
    EncodeSequence(p, length, out);
    p += length;
  }
}

}  // namespace quendry
