/*
 * Turns a line-end setting's name into a LineEnds value, ignoring letter case, and picks a run's
 * setting from an option, an environment variable or a default, in that order.
 */
#include "engine/line_ends.h"

#include <strings.h>

#include <array>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <utility>

namespace quendry {

LineEnds ParseLineEnds(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, LineEnds>, 3> kNames{{
      {"crlf", LineEnds::kCrLf},
      {"lf", LineEnds::kLf},
      {"keep", LineEnds::kKeep},
  }};
  for (const auto& [known, line_ends] : kNames) {
    // The lengths must match first, so a prefix such as "cr" is refused while "CRLF" and "Lf" are
    // accepted.
    if (name.size() == known.size() && strncasecmp(name.data(), known.data(), name.size()) == 0) {
      return line_ends;
    }
  }
  throw std::invalid_argument("unknown line ends \"" + std::string(name) +
                              "\" (use crlf, lf or keep)");
}

LineEnds ResolveLineEnds(std::string_view requested, LineEnds unset) {
  // A given name wins even over the variable, and a bad one throws rather than falling back.
  if (!requested.empty()) return ParseLineEnds(requested);
  const char* variable = std::getenv("QUENDRY_LINE_ENDS");
  // An empty variable counts as not set.
  if (variable == nullptr || *variable == '\0') return unset;
  return ParseLineEnds(variable);
}

}  // namespace quendry
