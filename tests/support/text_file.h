#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quendry {

// The lines of a whole file, as the engine's line splitter cuts them. A line end at the
// very end does not start a further empty line; no bytes at all give one empty line.
std::vector<std::string> SplitLines(std::string_view bytes);

// The lines of a file, without their line ends; never empty (a file of no bytes gives
// one empty line). Throws FileError (read stage).
std::vector<std::string> ReadFileLines(const std::string& path);

// Replaces (or creates) the file at path with text followed by CR LF, atomically.
// Throws FileError (write stage); the file is then as it was.
void WriteResultFile(const std::string& path, std::string_view text);

}  // namespace quendry
