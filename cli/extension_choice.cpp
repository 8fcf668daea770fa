/*
 * Turns each -e value into an extension by dropping one leading dot. ".txt" gives "txt" and
 * "..txt" gives ".txt". "." gives an empty extension, which is refused.
 */
#include "cli/extension_choice.h"

#include "cli/usage_error.h"
#include "text/message_name.h"

namespace quendry {

std::vector<std::string> ParseExtensions(const std::vector<std::string>& values) {
  std::vector<std::string> extensions;
  for (const std::string& value : values) {
    const std::string extension = value.starts_with('.') ? value.substr(1) : value;
    if (extension.empty()) throw UsageError("-e: an extension cannot be empty");
    // These characters make a pattern or a path, so the value is pointed to --include instead.
    if (extension.find_first_of("*?/") != std::string::npos) {
      throw UsageError("-e: " + QuotedMessageName(value) + " is not an extension; use --include " +
                       QuotedMessageName(value) + " for a pattern");
    }
    extensions.push_back(extension);
  }
  return extensions;
}

}  // namespace quendry
