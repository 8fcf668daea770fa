#pragma once

#include <string>
#include <string_view>

namespace quendry {

// The folder of the companion files (skin, hand cursor, drag pointer, samples) of a program
// whose executable lies in executable_folder, without a trailing "/": the executable's own
// folder when it holds any of them (a build tree), else <prefix>/share/quendry for an
// executable in <prefix>/bin when that folder holds any (an installed program), else the
// executable's folder.
std::string CompanionFolder(std::string_view executable_folder);

}  // namespace quendry
