#pragma once

#include <string>
#include <string_view>

namespace quendry {

inline constexpr std::string_view kErrorReportTitle = "Application Error";
inline constexpr std::string_view kSupportAddress = "support@ostrafell.example";

// The text of the report a trapped procedure shows for a failing step: the failure,
// CR LF, the location and step, two bare CRs, then the request for a screenshot.
std::string ErrorReportText(std::string_view failure_text, std::string_view location, int step);

}  // namespace quendry
