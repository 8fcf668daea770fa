#pragma once

#include <cstdint>
#include <string>

#include "engine/needle.h"
#include "engine/operation.h"

namespace quendry {

// One operation applied to consecutive runs of whole lines of one file, appending the
// kept lines to an output text, each followed by CR LF (a CR LF end is copied as it
// stands). A file's last line may lack its line end.
class LineOperation {
 public:
  // needle: the condition for operations 0 to 3, else unused (may be null).
  LineOperation(Operation operation, const Needle* needle, std::int16_t line_number);

  void Apply(const char* begin, const char* end, std::string& out);

  // Over the runs applied so far: their lines, the lines left out, and the kept lines
  // whose text changed (a line end given the form CR LF is no change).
  std::uint64_t lines_read() const { return lines_read_; }
  std::uint64_t lines_removed() const { return lines_removed_; }
  std::uint64_t lines_changed() const { return lines_changed_; }

 private:
  // Copies whole lines, giving every line end the form CR LF.
  void AppendLines(const char* begin, const char* end, std::string& out) const;
  void RemoveLinesContaining(const char* begin, const char* end, std::string& out);
  void RemoveLinesNotContaining(const char* begin, const char* end, std::string& out);
  void RemoveText(const char* begin, const char* end, std::string& out);
  void KeepText(const char* begin, const char* end, std::string& out);
  void RemoveLineNumber(const char* begin, const char* end, std::string& out);
  void RemoveBlankLines(const char* begin, const char* end, std::string& out);

  Operation operation_;
  const Needle* needle_;
  std::int16_t line_number_;
  std::uint64_t lines_before_ = 0;  // lines of the file that earlier runs held
  bool all_ends_crlf_ = false;      // of the current run
  std::uint64_t run_lines_ = 0;     // of the current run
  std::uint64_t lines_read_ = 0;
  std::uint64_t lines_removed_ = 0;
  std::uint64_t lines_changed_ = 0;
};

}  // namespace quendry
