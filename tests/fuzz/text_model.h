#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quendry::fuzz {

// What the model makes of one file.
struct ModelResult {
  std::string refusal;                // why the file is not processed, or empty
  std::optional<std::string> output;  // the output file's bytes; nothing when no line is kept
  std::size_t lines_read = 0;
  std::size_t lines_removed = 0;
  std::size_t lines_changed = 0;  // kept, but with text cut out or left out
};

// Matching beyond the window's, the command line's: further condition texts (a line holds
// the condition when it holds any; the leftmost occurrence counts, the longest of those
// starting together), letter case minded, and conditions that are PCRE2 patterns, each
// matched against the whole line without its end, decoded to UTF-8 (an empty match counts
// for operations 0 and 1 only). A pattern that gives up on a line refuses the file,
// "pattern too complex for line N". Operation 6 replaces each occurrence by replacement,
// for patterns as PCRE2's substitution fills it in, written in the file's encoding; a
// character a code page cannot write refuses the file.
struct ModelMatching {
  std::vector<std::string> more_conditions = {};
  bool case_sensitive = false;
  bool patterns = false;
  std::string replacement = {};
};

// A plain whole-file model of the operations, written apart from the engine to check
// it: the file is split into a line array, each line is folded into a sequence of units
// and occurrences are found by trying every position.
//
// encoding: "utf-8", a single-byte code page name, or "auto" (UTF-8 when the whole file
// is valid UTF-8, else legacy). A file that starts with a UTF-16 mark is UTF-16 text, one
// with a UTF-32 mark is refused; without a mark, NUL bytes in the first 256 KiB make it
// UTF-16, UTF-32 (refused) or binary (refused) unless binary_as_bytes. Read as UTF-8, a
// UTF-8 mark is set aside and starts the output; in UTF-16 text a last byte that completes
// no unit is set aside and ends it. line_ends: "crlf" or "lf" end every kept
// line so, "keep" gives each the end it had in the input (none for a last line without).
ModelResult ModelOutput(std::string_view bytes, int operation, std::string_view condition,
                        std::int16_t n, std::string_view encoding, std::string_view legacy,
                        bool binary_as_bytes, std::string_view line_ends = "crlf",
                        const ModelMatching& matching = {});

// The line array: lines end at LF or CR LF, a final line end starts no further line, no
// bytes give one empty line.
std::vector<std::string> ModelLines(std::string_view bytes);

// The line end each line of ModelLines had: "\r\n", "\n", or "" for a last line without.
std::vector<std::string> ModelLineEnds(std::string_view bytes);

}  // namespace quendry::fuzz
