#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quendry {

// `quendry-cli undo [RUN] [--force] [-q]` and `quendry-cli runs`, when the arguments start
// with one of these words; nothing otherwise. Returns the exit status. Throws UsageError.
std::optional<int> RunHistoryCommand(const std::vector<std::string>& args, std::ostream& out,
                                     std::ostream& err);

}  // namespace quendry
