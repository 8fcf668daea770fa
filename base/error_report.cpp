#include "base/error_report.h"

namespace quendry {

std::string ErrorReportText(std::string_view failure_text, std::string_view location, int step) {
  std::string text;
  text.append(failure_text);
  text.append("\r\n");
  text.append(location);
  text.append("at line ");
  text.append(std::to_string(step < 0 ? -step : step));
  text.append("\r\r");
  text.append("Please email screenshot of this message to ");
  text.append(kSupportAddress);
  return text;
}

}  // namespace quendry
