#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/line_ends.h"
#include "engine/operation.h"

namespace quendry {

// What one quendry-cli run was asked to do.
struct CliOptions {
  std::string output_folder;  // empty: results to standard output
  Operation operation = Operation::kRemoveLinesContaining;
  std::string condition;  // UTF-8
  std::int16_t line_number = 0;
  std::string extension;  // for folder arguments
  std::string encoding;   // empty: QUENDRY_ENCODING, else auto
  LineEnds line_ends = LineEnds::kCrLf;
  std::size_t jobs = 1;
  bool dry_run = false;
  bool null_terminated = false;  // dry-run paths end with NUL, not a newline
  bool quiet = false;
  bool binary_as_text = false;  // process files that look binary as 8-bit text
  std::vector<std::string> paths;
};

// Reads the arguments (without the program name); `locale_charset` is the encoding the
// condition text arrives in. Returns std::nullopt after printing help or the version to
// `out`. Throws UsageError for a command line that cannot be run.
std::optional<CliOptions> ParseCliOptions(const std::vector<std::string>& args,
                                          const std::string& locale_charset, std::ostream& out);

}  // namespace quendry
