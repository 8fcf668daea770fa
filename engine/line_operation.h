#pragma once

#include <cstdint>
#include <string>

#include "engine/line_ends.h"
#include "engine/line_splitter.h"
#include "engine/needle.h"
#include "engine/operation.h"

namespace quendry {

// One operation applied to consecutive runs of whole lines of one file, appending the
// kept lines to an output text, each ended as `line_ends` says (a CR LF end is copied as it
// stands for CR LF). A file's last line may lack its line end.
class LineOperation {
 public:
  // needle: the condition for operations 0 to 3, else unused (may be null).
  LineOperation(Operation operation, const Needle* needle, std::int16_t line_number,
                LineEnds line_ends = LineEnds::kCrLf);

  void Apply(const char* begin, const char* end, std::string& out);

 private:
  // Copies whole lines, each line end in the form line_ends_ asks for.
  void AppendLines(const char* begin, const char* end, std::string& out) const;
  // Ends a line whose content was appended piece by piece.
  void AppendLineEnd(const LineSpan& line, std::string& out) const;
  void RemoveLinesContaining(const char* begin, const char* end, std::string& out) const;
  void RemoveLinesNotContaining(const char* begin, const char* end, std::string& out) const;
  void RemoveText(const char* begin, const char* end, std::string& out) const;
  void KeepText(const char* begin, const char* end, std::string& out) const;
  void RemoveLineNumber(const char* begin, const char* end, std::string& out);
  void RemoveBlankLines(const char* begin, const char* end, std::string& out) const;

  Operation operation_;
  const Needle* needle_;
  std::int16_t line_number_;
  LineEnds line_ends_;
  std::uint64_t lines_before_ = 0;  // lines of the file that earlier runs held
  bool all_ends_crlf_ = false;      // of the current run
};

}  // namespace quendry
