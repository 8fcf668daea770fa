#include "engine/line_ends.h"

#include <array>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <utility>

namespace quendry {

LineEnds ResolveLineEnds(std::string_view requested) {
  std::string name(requested);
  if (name.empty()) {
    const char* variable = std::getenv("QUENDRY_LINE_ENDS");
    if (variable == nullptr || *variable == '\0') return LineEnds::kCrLf;
    name = variable;
  }
  static constexpr std::array<std::pair<std::string_view, LineEnds>, 3> kNames{{
      {"crlf", LineEnds::kCrLf},
      {"lf", LineEnds::kLf},
      {"keep", LineEnds::kKeep},
  }};
  for (const auto& [known, line_ends] : kNames) {
    if (name == known) return line_ends;
  }
  throw std::invalid_argument("unknown line ends \"" + name + "\" (use crlf, lf or keep)");
}

}  // namespace quendry
