/*
 * Turns the --color word into a ColorChoice and decides from the environment whether to colour.
 */
#include "cli/color_choice.h"

#include <cstdlib>
#include <string>

#include "cli/usage_error.h"

namespace quendry {
namespace {

// An empty value counts as unset, so NO_COLOR set to nothing does not turn colour off.
bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

ColorChoice ParseColorChoice(std::string_view text) {
  if (text == "auto") return ColorChoice::kAuto;
  if (text == "always") return ColorChoice::kAlways;
  if (text == "never") return ColorChoice::kNever;
  throw UsageError("--color: '" + std::string(text) + "' is not auto, always or never");
}

bool UsesColor(ColorChoice choice, bool output_is_terminal) {
  switch (choice) {
    case ColorChoice::kAlways:
      return true;
    case ColorChoice::kNever:
      return false;
    case ColorChoice::kAuto:
      break;
  }
  const char* term = std::getenv("TERM");
  // IsSet("TERM") is tested before the string_view is built, so term is never null when it is
  // read.
  return output_is_terminal && !IsSet("NO_COLOR") && IsSet("TERM") &&
         std::string_view(term) != "dumb";
}

}  // namespace quendry
