#include "cli/line_number.h"

#include <limits>
#include <string>

#include "cli/usage_error.h"

namespace quendry {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view TakeDigits(std::string_view& text) {
  std::size_t count = 0;
  while (count < text.size() && IsDigit(text[count])) ++count;
  std::string_view digits = text.substr(0, count);
  text.remove_prefix(count);
  return digits;
}

// Rounds a fraction given by its digits: +1 above a half, 0 below, and at exactly a half
// whatever makes `whole` even.
std::int64_t RoundingStep(std::string_view fraction, std::int64_t whole) {
  if (fraction.empty() || fraction[0] < '5') return 0;
  if (fraction[0] > '5') return 1;
  if (fraction.find_first_not_of('0', 1) != std::string_view::npos) return 1;
  return whole % 2;
}

}  // namespace

std::int16_t ParseLineNumber(std::string_view text) {
  const std::string shown(text);
  std::string_view rest = TrimSpaces(text);
  const bool negative = !rest.empty() && rest.front() == '-';
  if (!rest.empty() && (rest.front() == '-' || rest.front() == '+')) rest.remove_prefix(1);
  const std::string_view whole_digits = TakeDigits(rest);
  std::string_view fraction_digits;
  if (!rest.empty() && rest.front() == '.') {
    rest.remove_prefix(1);
    fraction_digits = TakeDigits(rest);
  }
  if (!rest.empty() || (whole_digits.empty() && fraction_digits.empty())) {
    throw UsageError("-n: '" + shown + "' is not a number");
  }

  // Anything past this bound is out of range anyway; stopping here avoids overflow.
  constexpr std::int64_t kBeyondRange = 1 << 20;
  std::int64_t whole = 0;
  for (char digit : whole_digits) {
    whole = whole * 10 + (digit - '0');
    if (whole > kBeyondRange) break;
  }
  std::int64_t value = whole + RoundingStep(fraction_digits, whole);
  if (negative) value = -value;
  if (value < std::numeric_limits<std::int16_t>::min() ||
      value > std::numeric_limits<std::int16_t>::max()) {
    throw UsageError("-n: '" + shown + "' is outside the line number range -32768 to 32767");
  }
  return static_cast<std::int16_t>(value);
}

}  // namespace quendry
