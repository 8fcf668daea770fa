#pragma once

#include <string>
#include <vector>

namespace quendry {

// The condition texts a file lists for --text-from, one a line in the locale's charset,
// converted to UTF-8. Lines end at LF or CR LF; empty lines are no condition. Throws
// UsageError, naming the option and the file, when the file cannot be read or a line is
// not text in that charset.
std::vector<std::string> ReadConditionList(const std::string& path,
                                           const std::string& locale_charset);

}  // namespace quendry
