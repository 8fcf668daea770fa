/*
 * Parses a decimal text into a 16-bit integer by splitting it into sign, whole digits and fraction
 * digits. It rounds on the digit text, so no floating-point error enters. Syntax errors throw
 * invalid_argument, and values outside the int16 range throw out_of_range.
 */
#include "base/numeric_text.h"

#include <cstddef>
#include <limits>
#include <stdexcept>
#include <string>

namespace quendry {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Only spaces and tabs count as blanks; an all-blank text gives an empty view, which the caller
// rejects as not a number.
std::string_view TrimBlanks(std::string_view text) {
  const auto not_blank = text.find_first_not_of(" \t");
  if (not_blank == std::string_view::npos) return {};
  return text.substr(not_blank, text.find_last_not_of(" \t") - not_blank + 1);
}

// Rounds |whole|.fraction half to even, working on the digits so nothing is lost.
long long RoundHalfToEven(long long whole, std::string_view fraction) {
  // The first fraction digit decides most cases. Below 5 rounds down, and an exact half goes to
  // the even neighbour, so 2.5 gives 2 while 2.50001 gives 3.
  if (fraction.empty() || fraction[0] < '5') return whole;
  const bool above_half =
      fraction[0] > '5' || fraction.substr(1).find_first_not_of('0') != std::string_view::npos;
  if (above_half || whole % 2 == 1) return whole + 1;
  return whole;
}

}  // namespace

std::int16_t ToInt16Rounded(std::string_view text, char decimal_separator) {
  // Kept whole, untrimmed, for the error messages, since rest is cut down below.
  const std::string original(text);
  std::string_view rest = TrimBlanks(text);
  bool negative = false;
  if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
    negative = rest[0] == '-';
    rest.remove_prefix(1);
  }
  std::size_t whole_end = 0;
  while (whole_end < rest.size() && IsDigit(rest[whole_end])) ++whole_end;
  std::string_view whole_digits = rest.substr(0, whole_end);
  std::string_view fraction;
  // Only digits may follow the separator, and "5." (empty fraction) is accepted; any other
  // character after the whole digits is rejected.
  if (whole_end < rest.size() && rest[whole_end] == decimal_separator) {
    fraction = rest.substr(whole_end + 1);
    for (char c : fraction) {
      if (!IsDigit(c)) throw std::invalid_argument("\"" + original + "\" is not a number");
    }
  } else if (whole_end != rest.size()) {
    throw std::invalid_argument("\"" + original + "\" is not a number");
  }
  // A text with no digits at all, such as "-" or ".", is not a number, while ".5" is accepted and
  // rounds to 0.
  if (whole_digits.empty() && fraction.empty()) {
    throw std::invalid_argument("\"" + original + "\" is not a number");
  }

  // Leading zeros are dropped so that "00000012" does not trip the digit limit below.
  const auto significant = whole_digits.find_first_not_of('0');
  whole_digits =
      significant == std::string_view::npos ? std::string_view{} : whole_digits.substr(significant);
  const std::string out_of_range = "\"" + original + "\" is outside the range -32768 to 32767";
  // More than six significant digits is always out of range. Capping the length also keeps
  // magnitude far from long long overflow.
  if (whole_digits.size() > 6) throw std::out_of_range(out_of_range);
  long long magnitude = 0;
  for (char c : whole_digits) magnitude = magnitude * 10 + (c - '0');
  magnitude = RoundHalfToEven(magnitude, fraction);
  const long long value = negative ? -magnitude : magnitude;
  // Checked after rounding and sign: "32767.5" rounds to 32768 and throws, while "-32768.4" gives
  // -32768.
  if (value < std::numeric_limits<std::int16_t>::min() ||
      value > std::numeric_limits<std::int16_t>::max()) {
    throw std::out_of_range(out_of_range);
  }
  return static_cast<std::int16_t>(value);
}

}  // namespace quendry
