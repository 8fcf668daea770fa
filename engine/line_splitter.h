#pragma once

namespace quendry {

// One line inside a run of bytes. A line ends at LF or CR LF; a lone CR is an ordinary
// character.
struct LineSpan {
  const char* begin;
  const char* content_end;  // before the CR LF or LF
  const char* next;         // the first byte after the line end (== end for the last line)
};

// The line that starts at begin; end bounds the bytes (the last line may lack its end).
LineSpan LineAt(const char* begin, const char* end);

// The line holding position `at` (at < end), given that a line starts at `from` <= at.
LineSpan LineContaining(const char* from, const char* at, const char* end);

}  // namespace quendry
