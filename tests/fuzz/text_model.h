#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quendry::fuzz {

// A plain whole-file model of the six operations, written apart from the engine to check
// it: the file is split into a line array, each line is folded into a sequence of units
// and occurrences are found by trying every position. Returns the output file's bytes,
// or nothing when no line is kept.
//
// encoding: "utf-8", a single-byte code page name, or "auto" (UTF-8 when the whole file
// is valid UTF-8, else legacy). A file that starts with a UTF-16 mark is UTF-16 text.
std::optional<std::string> ModelOutput(std::string_view bytes, int operation,
                                       std::string_view condition, std::int16_t n,
                                       std::string_view encoding, std::string_view legacy);

// The line array: lines end at LF or CR LF, a final line end starts no further line, no
// bytes give one empty line.
std::vector<std::string> ModelLines(std::string_view bytes);

}  // namespace quendry::fuzz
