/*
 * Writes the diff between an input and its processed result, decoding both line by line. Each
 * input line is matched to the next result line in the way the operation allows, and HunkWriter
 * records it as same, removed or added into a spool. Whether line ends changed is known only after
 * every line, so the header is built afterwards and still goes out before the spooled hunks.
 */
#include "batch/file_diff.h"

#include <optional>

#include "batch/decoded_lines.h"
#include "batch/hunk_writer.h"
#include "batch/text_decoding.h"
#include "fsio/spool.h"
#include "text/message_name.h"

namespace quendry {
namespace {

// These are bit flags so that EndsName can name a mix: a text with both kinds of end has 3, shown
// as "LF and CRLF".
constexpr unsigned kLfSeen = 1;
constexpr unsigned kCrLfSeen = 2;
constexpr unsigned kYieldLines = 4096;

unsigned TerminatorSeen(LineTerminator terminator) {
  switch (terminator) {
    case LineTerminator::kLf:
      return kLfSeen;
    case LineTerminator::kCrLf:
      return kCrLfSeen;
    case LineTerminator::kNone:
      return 0;
  }
  return 0;
}

std::string_view EndsName(unsigned seen) {
  switch (seen) {
    case kLfSeen:
      return "LF";
    case kCrLfSeen:
      return "CRLF";
    case kLfSeen | kCrLfSeen:
      return "LF and CRLF";
    default:
      return "none";
  }
}

// A line-by-line source that can show its next line before taking it.
class LineQueue {
 public:
  LineQueue(ByteSource* input, const TextDecoding& decoding) : lines_(input, decoding) {
    // Loading the first line here lets Peek answer before any Advance; a null input gives no
    // lines.
    Advance();
  }
  const TextLine* Peek() const { return has_line_ ? &line_ : nullptr; }
  void Advance() {
    has_line_ = lines_.Next(line_);
    if (has_line_) seen_ |= TerminatorSeen(line_.terminator);
  }
  unsigned seen() const { return seen_; }

 private:
  DecodedLines lines_;
  TextLine line_;
  bool has_line_ = false;
  unsigned seen_ = 0;  // the line ends met so far
};

// How the lines a result keeps are found among the input's.
enum class Alignment {
  kKeptInOrder,  // the result is the input with some lines left out
  kOneForOne,    // every line is kept, maybe changed
  kKeptLines,    // the lines of a further text are the kept ones, each maybe changed
};

Alignment AlignmentFor(Operation operation) {
  switch (operation) {
    case Operation::kRemoveText:
    case Operation::kReplaceText:
      return Alignment::kOneForOne;
    case Operation::kKeepText:
      return Alignment::kKeptLines;
    default:
      return Alignment::kKeptInOrder;
  }
}

}  // namespace

// Keeps the lines containing the text, unchanged, so its output shows which input lines a
// kKeepText result keeps and in what order.
OperationRequest KeptLinesRequest(const OperationRequest& keep_text) {
  OperationRequest request = keep_text;
  request.operation = Operation::kRemoveLinesNotContaining;
  return request;
}

FileDiffer::FileDiffer(DiffStyle style) : style_(style) {}

void FileDiffer::Write(const std::string& path, Operation operation, const TextReading& reading,
                       DiffTexts texts, YieldHook& yield, ResultWriter& out) const {
  const TextDecoding decoding = DecodingOf(reading);
  const Alignment alignment = AlignmentFor(operation);
  LineQueue input(&texts.input, decoding);
  LineQueue result(texts.result, decoding);
  std::optional<LineQueue> kept_lines;
  if (alignment == Alignment::kKeptLines) kept_lines.emplace(texts.kept_lines, decoding);

  Spool hunks;
  HunkWriter writer(hunks, style_);
  bool ends_changed = false;  // in some line both texts have
  // count starts at 1, so the first yield comes after 4096 input lines.
  for (unsigned count = 1; const TextLine* line = input.Peek(); input.Advance(), ++count) {
    if (count % kYieldLines == 0) yield.Yield();
    const TextLine* next = result.Peek();
    // A line can be kept only while the result still has lines; for kOneForOne that alone decides
    // it.
    bool kept = next != nullptr;
    // Known once a kept line is found by its text.
    bool same_text = false;
    if (alignment == Alignment::kKeptInOrder) {
      kept = kept && SameText(*next, *line);
      same_text = kept;
    } else if (alignment == Alignment::kKeptLines) {
      const TextLine* kept_line = kept_lines->Peek();
      kept = kept && kept_line != nullptr && SameText(*kept_line, *line);
      if (kept) kept_lines->Advance();
    }
    if (!kept) {
      writer.Removed(*line);
      continue;
    }
    const bool both_ended =
        line->terminator != LineTerminator::kNone && next->terminator != LineTerminator::kNone;
    if (both_ended && line->terminator != next->terminator) ends_changed = true;
    // Matching text is shown unchanged when both lines have an end, even a different one, since
    // that change is reported once in the header. A line that loses or gains its end is shown
    // removed and added. For example, "a" with LF against "a" with CRLF is Same and sets
    // ends_changed.
    if ((both_ended || line->terminator == next->terminator) &&
        (same_text || SameText(*next, *line))) {
      writer.Same(*next);
    } else {
      writer.Removed(*line);
      writer.Added(*next);
    }
    result.Advance();
  }
  // Result lines left after the input runs out are added at the end.
  for (; const TextLine* line = result.Peek(); result.Advance()) writer.Added(*line);
  writer.Finish();
  // Returning before any byte is written leaves the output unstarted, which DiffResults checks.
  if (hunks.empty() && !ends_changed) return;

  std::string header;
  header.append(style_.Header()).append("--- ").append(CQuotedName("a/" + path));
  header.append(style_.Reset()).append("\n");
  header.append(style_.Header()).append("+++ ").append(CQuotedName("b/" + path));
  header.append(style_.Reset()).append("\n");
  // Both queues are exhausted here, so seen() covers every line of each text, giving for example
  // "LF -> CRLF".
  if (ends_changed) {
    header.append(style_.Header())
        .append("# line ends: ")
        .append(EndsName(input.seen()))
        .append(" -> ")
        .append(EndsName(result.seen()))
        .append(style_.Reset())
        .append("\n");
  }
  out.Write(header.data(), header.size());
  hunks.MoveTo([&out](std::string_view text) { out.Write(text.data(), text.size()); });
}

}  // namespace quendry
