/*
 * Reads the -n text with ToInt16Rounded and turns its invalid_argument and out_of_range into
 * UsageErrors that quote the text as it was given.
 */
#include "cli/line_number.h"

#include <stdexcept>
#include <string>

#include "base/numeric_text.h"
#include "cli/usage_error.h"

namespace quendry {

std::int16_t ParseLineNumber(std::string_view text) {
  const std::string shown(text);
  try {
    return ToInt16Rounded(text);
  } catch (const std::invalid_argument&) {
    throw UsageError("-n: '" + shown + "' is not a number");
  } catch (const std::out_of_range&) {
    throw UsageError("-n: '" + shown + "' is outside the line number range -32768 to 32767");
  }
}

}  // namespace quendry
