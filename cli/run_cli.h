#pragma once

#include <istream>
#include <ostream>
#include <stop_token>
#include <string>
#include <vector>

namespace quendry {

inline constexpr int kExitDone = 0;
inline constexpr int kExitSomeFileFailed = 1;
inline constexpr int kExitUsage = 2;

// Runs quendry-cli. `args` are the command-line arguments without the program name.
// Help, the version, dry-run listings and, without -o or -i, the results go to `out`; the
// input "-" (also the input when there is no PATH and `in` is not std::cin on a terminal)
// or --files-from - is read from `in`, and std::cin is read from its descriptor as its bytes
// arrive. Failures, the progress bar (only when `err` is std::cerr on a terminal), the
// --stats lines and the summary go to `err`; the summary only with -o or -i or on such a
// terminal.
// Once `stop` is requested, no further file starts, the running ones break off leaving
// their targets as they were, and the run ends without a summary as kExitSomeFileFailed.
// Returns the exit status: kExitDone, kExitSomeFileFailed or kExitUsage.
int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err, std::stop_token stop = {});

}  // namespace quendry
