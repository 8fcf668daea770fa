#pragma once

#include <string_view>

namespace quendry {

// How each kept line ends in a result.
enum class LineEnds {
  kCrLf,  // every kept line ends with CR LF
  kLf,    // every kept line ends with LF
  kKeep,  // each kept line keeps the end it had; a last line without one stays without
};

// The setting a name gives: crlf, lf or keep. Throws std::invalid_argument naming any other
// value.
LineEnds ParseLineEnds(std::string_view name);

// The line-end setting of a run: the name asked for (a command-line option; empty when not
// given), else QUENDRY_LINE_ENDS, else `unset`, the front end's own default. Throws
// std::invalid_argument naming a value that is not a setting's name.
LineEnds ResolveLineEnds(std::string_view requested, LineEnds unset);

}  // namespace quendry
