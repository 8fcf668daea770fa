#include "engine/utf16_text.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/operation.h"
#include "engine/unit_search.h"
#include "engine/utf8.h"

namespace quendry {
namespace {

constexpr std::size_t kBlockSize = std::size_t{1} << 20;
constexpr std::size_t kFlushBytes = std::size_t{1} << 20;
constexpr std::uint16_t kLf = 0x000A;
constexpr std::uint16_t kCr = 0x000D;

// One character of UTF-16 text: a code point (a surrogate without its partner stands for
// itself), or a last byte that completes no unit (code < 0).
struct Utf16Char {
  std::int32_t code;
  std::size_t bytes;
};

class Utf16Codec {
 public:
  explicit Utf16Codec(bool big_endian) : big_endian_(big_endian) {}

  std::uint16_t UnitAt(const unsigned char* p) const {
    return static_cast<std::uint16_t>(big_endian_ ? (p[0] << 8) | p[1] : (p[1] << 8) | p[0]);
  }

  // The character at p; needs p < end.
  Utf16Char CharAt(const unsigned char* p, const unsigned char* end) const {
    if (end - p < 2) return {-1 - p[0], 1};
    const std::uint16_t unit = UnitAt(p);
    if (U16_IS_LEAD(unit) && end - p >= 4 && U16_IS_TRAIL(UnitAt(p + 2))) {
      return {U16_GET_SUPPLEMENTARY(unit, UnitAt(p + 2)), 4};
    }
    return {unit, 2};
  }

  void AppendUnit(std::string& out, std::uint16_t unit) const {
    const auto high = static_cast<char>(unit >> 8);
    const auto low = static_cast<char>(unit & 0xFF);
    out.push_back(big_endian_ ? high : low);
    out.push_back(big_endian_ ? low : high);
  }

 private:
  bool big_endian_;
};

std::int32_t Fold(std::int32_t code) {
  return code < 0 ? code : u_foldCase(code, U_FOLD_CASE_DEFAULT);
}

// The condition's folded code points; none (it occurs nowhere) when it is empty or not
// valid UTF-8.
std::vector<std::int32_t> FoldedCondition(std::string_view utf8) {
  std::vector<std::int32_t> folded;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto* end = p + utf8.size();
  while (p < end) {
    const Utf8Unit unit = DecodeUtf8(p, end);
    if (unit.code_point < 0) return {};
    folded.push_back(Fold(unit.code_point));
    p += unit.length;
  }
  return folded;
}

struct Utf16Line {
  const unsigned char* begin;
  const unsigned char* content_end;  // before the CR LF or LF units
  const unsigned char* next;
};

struct Occurrence {
  const unsigned char* begin = nullptr;  // nullptr: none
  const unsigned char* end = nullptr;
};

// One file's operation over its lines, writing the kept ones as they come.
class Utf16Run {
 public:
  Utf16Run(const Utf16Codec& codec, const OperationRequest& request, ResultWriter& writer,
           std::string_view mark)
      : codec_(codec),
        operation_(request.operation),
        condition_(FoldedCondition(request.condition)),
        line_number_(request.line_number),
        line_ends_(request.line_ends),
        writer_(writer),
        mark_(mark) {}

  // Whole lines; the last one of the file may lack its line end. The first one finishes
  // a line that pieces went before, if they did.
  void ProcessLines(const unsigned char* begin, const unsigned char* end, YieldHook& yield) {
    const bool uses_condition = UsesConditionText(operation_);
    for (const unsigned char* p = begin; p < end;) {
      if (uses_condition) yield.Yield();
      const Utf16Line line = LineAt(p, end);
      FinishLine(line);
      if (out_.size() >= kFlushBytes) Flush();
      p = line.next;
    }
  }

  // Nothing after the mark: one empty line, without a line end of its own.
  void ProcessEmptyFile() {
    static constexpr unsigned char kNothing = 0;
    FinishLine({&kNothing, &kNothing, &kNothing});
  }

  // Takes the next piece of a line too long to hold whole (no LF unit in it), starting
  // where the previous piece stopped. Returns where this one stopped: the bytes from there
  // on are to start the next piece. It keeps back the last unit (it may be the CR of a
  // CR LF) and where an occurrence may start that the piece does not hold whole.
  const unsigned char* ProcessLinePiece(const unsigned char* begin, const unsigned char* end) {
    if (!in_long_line_) {
      in_long_line_ = true;
      line_start_ = bytes_written_ + out_.size();
      mark_written_at_line_start_ = mark_written_;
    }
    const unsigned char* last = end - 2;
    const std::size_t unsettled = condition_.size() * 4 + 2;
    const unsigned char* settled =
        static_cast<std::size_t>(end - begin) > unsettled ? end - unsettled : begin;
    // An occurrence the piece holds whole, clear of its last unit.
    const auto settled_hit = [&](const unsigned char* from) {
      const Occurrence hit = Find(from, end);
      return hit.begin != nullptr && hit.begin < settled ? hit : Occurrence{};
    };
    const unsigned char* stop = last;
    const unsigned char* copy_from = begin;  // with stop, what of the piece is written
    switch (operation_) {
      case Operation::kRemoveLinesContaining:
      case Operation::kRemoveLinesNotContaining:
        if (!has_hit_) has_hit_ = settled_hit(begin).begin != nullptr;
        if (!has_hit_) stop = settled;
        // Until the line turns out to be dropped, it is written as it comes.
        if (has_hit_ && operation_ == Operation::kRemoveLinesContaining) copy_from = stop;
        break;
      case Operation::kRemoveText:
      case Operation::kKeepText:
        for (Occurrence hit = settled_hit(begin); hit.begin != nullptr;
             hit = settled_hit(copy_from)) {
          StartLineOnce();
          if (operation_ == Operation::kKeepText) {
            Append(hit.begin, hit.end);
          } else {
            Append(copy_from, hit.begin);
          }
          copy_from = hit.end;
        }
        stop = std::max(copy_from, settled);
        if (operation_ == Operation::kKeepText) copy_from = stop;
        break;
      case Operation::kRemoveLineNumber:
        if (line_number_ >= 1 && lines_seen_ + 1 == static_cast<std::uint64_t>(line_number_)) {
          copy_from = stop;
        }
        break;
      case Operation::kRemoveBlankLines:
        break;
    }
    if (copy_from < stop) {
      StartLineOnce();
      Append(copy_from, stop);
    }
    consumed_ = consumed_ || stop > begin;
    line_bytes_ += static_cast<std::uint64_t>(stop - begin);
    return stop;
  }

  void Flush() {
    if (out_.empty()) return;
    writer_.Write(out_.data(), out_.size());
    bytes_written_ += out_.size();
    out_.clear();
  }

  // Fills in the counts of the lines so far.
  void CountLines(FileOutcome& outcome) const {
    outcome.lines_read = lines_seen_;
    outcome.lines_removed = lines_seen_ - lines_kept_;
    outcome.lines_changed = lines_changed_;
  }

  std::uint64_t bytes_written() const { return bytes_written_; }
  std::size_t bytes_pending() const { return out_.size(); }

 private:
  Utf16Line LineAt(const unsigned char* begin, const unsigned char* end) const {
    for (const unsigned char* q = begin; end - q >= 2; q += 2) {
      if (codec_.UnitAt(q) != kLf) continue;
      const bool crlf = q - begin >= 2 && codec_.UnitAt(q - 2) == kCr;
      return {begin, crlf ? q - 2 : q, q + 2};
    }
    return {begin, end, end};
  }

  // The rest of a line up to its line end: all of it, unless pieces of it came before.
  void FinishLine(const Utf16Line& line) {
    const unsigned char* begin = line.begin;
    const unsigned char* end = line.content_end;
    bool dropped = false;
    ++lines_seen_;
    line_bytes_ += static_cast<std::uint64_t>(end - begin);
    switch (operation_) {
      case Operation::kRemoveLinesContaining:
        dropped = has_hit_ || Find(begin, end).begin != nullptr;
        break;
      case Operation::kRemoveLinesNotContaining:
        dropped = !has_hit_ && Find(begin, end).begin == nullptr;
        break;
      case Operation::kRemoveText:
        StartLineOnce();
        for (Occurrence hit = Find(begin, end); hit.begin != nullptr; hit = Find(begin, end)) {
          Append(begin, hit.begin);
          begin = hit.end;
        }
        break;
      case Operation::kKeepText:
        for (Occurrence hit = Find(begin, end); hit.begin != nullptr; hit = Find(begin, end)) {
          StartLineOnce();
          Append(hit.begin, hit.end);
          begin = hit.end;
        }
        dropped = !line_started_;
        begin = end;
        break;
      case Operation::kRemoveLineNumber:
        dropped = line_number_ >= 1 && lines_seen_ == static_cast<std::uint64_t>(line_number_);
        break;
      case Operation::kRemoveBlankLines:
        dropped = !consumed_ && begin == end;
        break;
    }
    if (dropped) {
      if (in_long_line_) CutBackToLineStart();
    } else {
      StartLineOnce();
      Append(begin, end);
      EndLine(line);
      ++lines_kept_;
      // Kept text is the whole line or less: as long as the line, it is the line.
      if (text_bytes_ != line_bytes_) ++lines_changed_;
    }
    line_bytes_ = 0;
    text_bytes_ = 0;
    line_started_ = false;
    in_long_line_ = false;
    has_hit_ = false;
    consumed_ = false;
  }

  // Takes back what the pieces of a dropped line wrote, the mark too if it came with them.
  void CutBackToLineStart() {
    mark_written_ = mark_written_at_line_start_;
    if (line_start_ >= bytes_written_) {
      out_.resize(static_cast<std::size_t>(line_start_ - bytes_written_));
      return;
    }
    out_.clear();
    if (line_start_ == 0) {
      writer_.Abandon();
    } else {
      writer_.CutBackTo(line_start_);
    }
    bytes_written_ = line_start_;
  }

  // The leftmost occurrence of the condition that starts at a character of [from, end),
  // reading each character once.
  Occurrence Find(const unsigned char* from, const unsigned char* end) const {
    const std::size_t wanted = condition_.size();
    if (wanted == 0) return {};
    std::size_t matched = 0;
    for (const unsigned char* p = from; p < end;) {
      const Utf16Char c = codec_.CharAt(p, end);
      matched = condition_.Advance(matched, Fold(c.code));
      p += c.bytes;
      if (matched == wanted) {
        // Every character of an occurrence is a whole unit or surrogate pair.
        const unsigned char* start = p;
        for (std::size_t count = 0; count < wanted; ++count) {
          const bool pair = start - from >= 4 && U16_IS_TRAIL(codec_.UnitAt(start - 2)) &&
                            U16_IS_LEAD(codec_.UnitAt(start - 4));
          start -= pair ? 4 : 2;
        }
        return {start, p};
      }
    }
    return {};
  }

  // The first output of a line: the mark first, if no line came before.
  void StartLineOnce() {
    if (line_started_) return;
    if (!mark_written_) out_.append(mark_);
    mark_written_ = true;
    line_started_ = true;
  }

  void Append(const unsigned char* begin, const unsigned char* end) {
    text_bytes_ += static_cast<std::uint64_t>(end - begin);
    out_.append(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin));
  }

  // The line end is not text: it counts for no change.
  void EndLine(const Utf16Line& line) {
    switch (line_ends_) {
      case LineEnds::kCrLf:
        codec_.AppendUnit(out_, kCr);
        codec_.AppendUnit(out_, kLf);
        break;
      case LineEnds::kLf:
        codec_.AppendUnit(out_, kLf);
        break;
      case LineEnds::kKeep:
        out_.append(reinterpret_cast<const char*>(line.content_end),
                    static_cast<std::size_t>(line.next - line.content_end));
        break;
    }
  }

  const Utf16Codec& codec_;
  Operation operation_;
  UnitSearch condition_;
  std::int16_t line_number_;
  LineEnds line_ends_;
  ResultWriter& writer_;
  std::string_view mark_;
  std::string out_;
  std::uint64_t bytes_written_ = 0;
  std::uint64_t lines_seen_ = 0;
  std::uint64_t lines_kept_ = 0;
  std::uint64_t lines_changed_ = 0;
  std::uint64_t line_bytes_ = 0;  // of the current line's text so far
  std::uint64_t text_bytes_ = 0;  // of it written
  bool mark_written_ = false;
  bool line_started_ = false;  // output of the current line began
  // A line too long to hold whole, that pieces of went by.
  bool in_long_line_ = false;
  std::uint64_t line_start_ = 0;  // where its output began
  bool mark_written_at_line_start_ = false;
  bool has_hit_ = false;   // an occurrence of the condition in its pieces
  bool consumed_ = false;  // some bytes of it: it is not blank
};

// Where the whole lines of a buffer end: after its last LF unit, or nullptr.
const unsigned char* AfterLastLf(const Utf16Codec& codec, const unsigned char* begin,
                                 std::size_t size) {
  for (std::size_t at = size & ~std::size_t{1}; at >= 2; at -= 2) {
    if (codec.UnitAt(begin + at - 2) == kLf) return begin + at;
  }
  return nullptr;
}

}  // namespace

FileOutcome ProcessUtf16File(InputFile& input, ResultWriter& writer,
                             const OperationRequest& request, const TextForm& form,
                             YieldHook& yield) {
  char mark[2];
  FileOutcome outcome;
  outcome.bytes_read = input.Read(mark, form.mark_size);
  const Utf16Codec codec(form.layout == TextLayout::kUtf16BigEndian);
  Utf16Run run(codec, request, writer, std::string_view(mark, outcome.bytes_read));

  std::vector<unsigned char> buffer(kBlockSize);
  std::size_t filled = 0;
  for (;;) {
    const std::size_t room = buffer.size() - filled;
    const std::size_t got = input.Read(reinterpret_cast<char*>(buffer.data() + filled), room);
    const bool at_end = got < room;
    filled += got;
    outcome.bytes_read += got;
    const unsigned char* begin = buffer.data();
    const unsigned char* end = begin + filled;
    if (!at_end) {
      end = AfterLastLf(codec, begin, filled);
      if (end == nullptr) {
        // A line longer than the buffer goes on piece by piece, so that memory stays
        // bounded whatever its length; the buffer grows only when a piece gets nowhere.
        const unsigned char* stop = run.ProcessLinePiece(begin, begin + (filled & ~std::size_t{1}));
        if (run.bytes_pending() >= kFlushBytes) run.Flush();
        yield.Yield();
        const auto consumed = static_cast<std::size_t>(stop - begin);
        std::memmove(buffer.data(), stop, filled - consumed);
        filled -= consumed;
        if (consumed < filled) buffer.resize(buffer.size() * 2);
        continue;
      }
    }
    if (at_end && outcome.bytes_read == form.mark_size) {
      run.ProcessEmptyFile();
    } else {
      run.ProcessLines(begin, end, yield);
    }
    yield.Yield();
    if (at_end) break;
    const std::size_t rest = static_cast<std::size_t>(buffer.data() + filled - end);
    std::memmove(buffer.data(), end, rest);
    filled = rest;
  }
  run.Flush();
  run.CountLines(outcome);
  outcome.bytes_written = run.bytes_written();
  outcome.written = writer.started();
  return outcome;
}

}  // namespace quendry
