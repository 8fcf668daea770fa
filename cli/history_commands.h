#pragma once

#include <optional>
#include <ostream>
#include <stop_token>
#include <string>
#include <vector>

namespace quendry {

// `quendry-cli undo [RUN] [--force] [-q]` and `quendry-cli runs`, when the arguments start
// with one of these words; nothing otherwise. Returns the exit status. An undo asked to
// stop puts back no further file. Throws UsageError.
std::optional<int> RunHistoryCommand(const std::vector<std::string>& args, std::ostream& out,
                                     std::ostream& err, std::stop_token stop = {});

}  // namespace quendry
