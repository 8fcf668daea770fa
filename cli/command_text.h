#pragma once

#include <string>
#include <vector>

namespace quendry {

// The command line as a shell would take it back: the program's name, then each argument,
// quoted where the shell would read it otherwise.
std::string CommandText(const std::string& program, const std::vector<std::string>& args);

}  // namespace quendry
