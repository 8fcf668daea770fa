#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/line_ends.h"
#include "engine/line_splitter.h"
#include "engine/operation.h"
#include "engine/text_matcher.h"

namespace quendry {

// One operation applied to consecutive runs of whole lines of one file, appending the
// kept lines to an output text, each ended as `line_ends` says (a CR LF end is copied as it
// stands for CR LF). A file's last line may lack its line end.
class LineOperation {
 public:
  // needle: finds the condition for operations 0 to 3, else unused (may be null).
  LineOperation(Operation operation, const TextMatcher* needle, std::int16_t line_number,
                LineEnds line_ends = LineEnds::kCrLf);

  void Apply(const char* begin, const char* end, std::string& out);

  // Whether every byte the operation keeps is a whole line of its input as it stands, so
  // that kept lines can be written from where they were read.
  static bool KeepsOnlyInputLines(Operation operation, LineEnds line_ends);
  // Kept lines that follow one another in the input for at least this many bytes are
  // worth writing from where they were read; copying shorter stretches costs less than a
  // write of their own.
  static constexpr std::size_t kLongStretch = std::size_t{64} << 10;
  // Takes a long stretch of kept lines, which comes after everything appended to out.
  class StretchWriter {
   public:
    virtual void WriteStretch(const char* begin, const char* end) = 0;

   protected:
    ~StretchWriter() = default;
  };
  // For an operation that keeps only input lines: from now on the kept lines that follow
  // one another in the input, also across the pieces of one run given to Apply in turn,
  // are held back as a stretch, which is written to writer when long, else appended to
  // out, once a left-out line ends it or SettleStretch is called.
  void WriteLongStretchesTo(StretchWriter* writer) { stretch_writer_ = writer; }
  // Ends the stretch under way. Called before the bytes of the runs given so far go, and
  // before anything else is appended to out.
  void SettleStretch(std::string& out);

  // Over the runs applied so far: their lines, the lines left out, and the kept lines
  // whose text changed (a line end given the form CR LF is no change).
  std::uint64_t lines_read() const { return lines_read_; }
  std::uint64_t lines_removed() const { return lines_removed_; }
  std::uint64_t lines_changed() const { return lines_changed_; }

  // A line too long to hold whole goes by in pieces: ApplyLinePiece for each piece the
  // line goes on after, then FinishLine with the rest of it.
  //
  // Takes the next piece of such a line (no LF in it), starting where the previous piece
  // stopped. Returns where this one stopped: the bytes from there on are to start the next
  // piece. It keeps back at least the last byte (it may be the CR of a CR LF) and the
  // bytes where an occurrence may start that the piece does not hold whole.
  const char* ApplyLinePiece(const char* begin, const char* end, std::string& out);
  // Takes the rest of the line, up to next: after its line end, or the end of the file.
  // Returns false when the line is dropped after all: what its pieces appended is then to
  // be cut away.
  //
  // Apply and FinishLine throw PatternTooComplex, naming the line, when a pattern gives up.
  bool FinishLine(const char* begin, const char* next, std::string& out);

 private:
  // What the pieces of a long line showed so far.
  struct LongLine {
    bool consumed = false;         // some bytes of it: it is not blank
    bool has_hit = false;          // an occurrence of the needle, or for operation 3 one written,
                                   // or for operation 6 one whose replacement changed the text
    std::uint64_t bytes = 0;       // of the line's text so far
    std::uint64_t kept_bytes = 0;  // of it kept by operation 3
  };

  // Where the bytes of a piece stop being settled: an occurrence that starts before there
  // lies whole in the piece, decoded as in the whole line, clear of its last byte.
  const char* SettledEnd(const char* begin, const char* end) const;
  void ApplyOperation(const char* begin, const char* end, std::string& out);
  bool FinishLongLine(const char* begin, const char* next, std::string& out);
  // Copies whole lines, each line end in the form line_ends_ asks for.
  void AppendLines(const char* begin, const char* end, std::string& out);
  // Ends a line whose text was appended (whole or piece by piece); line.next is past its
  // end as the input has it.
  void AppendLineEnd(const LineSpan& line, std::string& out) const;
  void RemoveLinesContaining(const char* begin, const char* end, std::string& out);
  void RemoveLinesNotContaining(const char* begin, const char* end, std::string& out);
  // Cuts an occurrence out, appending its replacement when replacing; returns whether that
  // changes the text.
  bool CutOccurrence(const TextMatcher::Hit& hit, std::string& out) const;
  // Cuts out, or replaces, every occurrence.
  void RemoveText(const char* begin, const char* end, std::string& out);
  void KeepText(const char* begin, const char* end, std::string& out);
  void RemoveLineNumber(const char* begin, const char* end, std::string& out);
  void RemoveBlankLines(const char* begin, const char* end, std::string& out);

  Operation operation_;
  const TextMatcher* needle_;
  std::int16_t line_number_;
  LineEnds line_ends_;
  std::uint64_t lines_before_ = 0;  // lines of the file that earlier runs held
  bool all_ends_crlf_ = false;      // of the current run
  std::uint64_t run_lines_ = 0;     // of the current run
  std::uint64_t lines_read_ = 0;
  std::uint64_t lines_removed_ = 0;
  std::uint64_t lines_changed_ = 0;
  LongLine long_line_;
  StretchWriter* stretch_writer_ = nullptr;
  const char* stretch_begin_ = nullptr;  // the kept lines held back
  const char* stretch_end_ = nullptr;
};

}  // namespace quendry
