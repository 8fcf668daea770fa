/*
 * Turns each piece into UTF-16 units through an ICU converter and then writes those units as UTF-8
 * itself, replacing any unpaired surrogate with U+FFFD. Two kinds of state carry between calls:
 * the converter's own state for bytes cut short, and waiting_high_ for a high surrogate at the end
 * of a piece. An empty converter name copies the bytes as they are.
 */
#include "text/utf8_decoder.h"

#include <cstdint>
#include <stdexcept>

namespace quendry {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void AppendUtf8(char32_t code_point, std::string& out) {
  if (code_point < 0x80) {
    out.push_back(static_cast<char>(code_point));
  } else if (code_point < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else if (code_point < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code_point >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  }
}

}  // namespace

Utf8Decoder::Utf8Decoder(const std::string& converter) {
  // An empty name leaves converter_ null, which selects the plain copy in Decode.
  if (converter.empty()) return;
  converter_ = OpenIcuConverter(converter);
  if (converter_ == nullptr) throw std::invalid_argument("no converter for " + converter);
}

void Utf8Decoder::Decode(const char* data, std::size_t size, bool last, std::string& out) {
  if (converter_ == nullptr) {
    out.append(data, size);
    return;
  }
  // Every encoding read here takes at least one byte per UTF-16 unit.
  units_.resize(size + 2);
  std::size_t used = 0;
  // The held high surrogate goes first, so it can pair with a low surrogate at the start of this
  // piece.
  if (waiting_high_ != 0) units_[used++] = waiting_high_;
  waiting_high_ = 0;
  UChar* target = reinterpret_cast<UChar*>(units_.data()) + used;
  const char* source = data;
  UErrorCode status = U_ZERO_ERROR;
  ucnv_toUnicode(converter_.get(), &target, reinterpret_cast<UChar*>(units_.data() + units_.size()),
                 &source, data + size, nullptr, last, &status);
  // Any ICU failure status throws, with ICU's error name as the message.
  if (U_FAILURE(status)) throw std::runtime_error(u_errorName(status));
  std::size_t count = static_cast<std::size_t>(target - reinterpret_cast<UChar*>(units_.data()));
  // When more pieces follow, a trailing high surrogate waits for them; on the last piece it stays
  // and becomes U+FFFD.
  if (!last && count > 0 && IsHighSurrogate(units_[count - 1])) waiting_high_ = units_[--count];
  for (std::size_t i = 0; i < count; ++i) {
    const char16_t unit = units_[i];
    if (IsHighSurrogate(unit) && i + 1 < count && IsLowSurrogate(units_[i + 1])) {
      // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      AppendUtf8(0x10000 + ((char32_t{unit} - 0xD800) << 10) + (units_[++i] - 0xDC00), out);
    } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      AppendUtf8(kReplacement, out);
    } else {
      AppendUtf8(unit, out);
    }
  }
}

}  // namespace quendry
