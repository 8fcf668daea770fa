#pragma once

#include <istream>
#include <string>
#include <vector>

namespace quendry {

// The names a list holds, each ended by `separator` (LF, or NUL for lists made by
// find -print0) or by the end of the list. A CR before an LF is part of the name, and
// no other byte is special; empty names are skipped.
std::vector<std::string> ReadNames(std::istream& list, char separator);

// The same for the list at `source`, "-" being `standard_input`. Throws UsageError,
// naming the option, when the list cannot be read.
std::vector<std::string> ReadNameList(const std::string& source, std::istream& standard_input,
                                      char separator);

}  // namespace quendry
