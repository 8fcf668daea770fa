#pragma once

#include <string_view>

namespace quendry {

// How each kept line ends in a result.
enum class LineEnds {
  kCrLf,  // every kept line ends with CR LF
  kLf,    // every kept line ends with LF
  kKeep,  // each kept line keeps the end it had; a last line without one stays without
};

// The line-end setting of a run: the name asked for (a command-line option; empty when not
// given), else QUENDRY_LINE_ENDS, else crlf. Names: crlf, lf, keep. Throws
// std::invalid_argument naming any other value.
LineEnds ResolveLineEnds(std::string_view requested);

}  // namespace quendry
