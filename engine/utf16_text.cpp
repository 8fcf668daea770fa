#include "engine/utf16_text.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/operation.h"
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
        operation_(OperationFromText(request.operation_text)),
        condition_(FoldedCondition(request.condition)),
        line_number_(request.line_number),
        line_ends_(request.line_ends),
        writer_(writer),
        mark_(mark) {}

  // Whole lines; the last one of the file may lack its line end.
  void ProcessLines(const unsigned char* begin, const unsigned char* end, YieldHook& yield) {
    const bool uses_condition =
        operation_ != Operation::kRemoveLineNumber && operation_ != Operation::kRemoveBlankLines;
    for (const unsigned char* p = begin; p < end;) {
      if (uses_condition) yield.Yield();
      const Utf16Line line = LineAt(p, end);
      ProcessLine(line);
      if (out_.size() >= kFlushBytes) Flush();
      p = line.next;
    }
  }

  // Nothing after the mark: one empty line, without a line end of its own.
  void ProcessEmptyFile() {
    static constexpr unsigned char kNothing = 0;
    ProcessLine({&kNothing, &kNothing, &kNothing});
  }

  void Flush() {
    if (out_.empty()) return;
    writer_.Write(out_.data(), out_.size());
    bytes_written_ += out_.size();
    out_.clear();
  }

  std::uint64_t bytes_written() const { return bytes_written_; }

 private:
  Utf16Line LineAt(const unsigned char* begin, const unsigned char* end) const {
    for (const unsigned char* q = begin; end - q >= 2; q += 2) {
      if (codec_.UnitAt(q) != kLf) continue;
      const bool crlf = q - begin >= 2 && codec_.UnitAt(q - 2) == kCr;
      return {begin, crlf ? q - 2 : q, q + 2};
    }
    return {begin, end, end};
  }

  void ProcessLine(const Utf16Line& line) {
    const unsigned char* begin = line.begin;
    const unsigned char* end = line.content_end;
    const bool blank = begin == end;
    switch (operation_) {
      case Operation::kRemoveLinesContaining:
        if (blank || Find(begin, end).begin == nullptr) KeepLine(line);
        return;
      case Operation::kRemoveLinesNotContaining:
        if (!blank && Find(begin, end).begin != nullptr) KeepLine(line);
        return;
      case Operation::kRemoveText:
        StartLine();
        for (Occurrence hit = Find(begin, end); hit.begin != nullptr; hit = Find(begin, end)) {
          Append(begin, hit.begin);
          begin = hit.end;
        }
        Append(begin, end);
        EndLine(line);
        return;
      case Operation::kKeepText:
        for (Occurrence hit = Find(begin, end); hit.begin != nullptr; hit = Find(begin, end)) {
          if (!line_started_) StartLine();
          Append(hit.begin, hit.end);
          begin = hit.end;
        }
        if (line_started_) EndLine(line);
        return;
      case Operation::kRemoveLineNumber:
        ++lines_seen_;
        if (line_number_ < 1 || lines_seen_ != static_cast<std::uint64_t>(line_number_)) {
          KeepLine(line);
        }
        return;
      case Operation::kRemoveBlankLines:
        if (!blank) KeepLine(line);
        return;
    }
  }

  // The leftmost occurrence of the condition that starts at a character of [from, end).
  Occurrence Find(const unsigned char* from, const unsigned char* end) const {
    if (condition_.empty()) return {};
    for (const unsigned char* p = from; p < end; p += codec_.CharAt(p, end).bytes) {
      if (const unsigned char* match_end = MatchAt(p, end)) return {p, match_end};
    }
    return {};
  }

  const unsigned char* MatchAt(const unsigned char* start, const unsigned char* end) const {
    const unsigned char* p = start;
    for (const std::int32_t wanted : condition_) {
      if (p == end) return nullptr;
      const Utf16Char c = codec_.CharAt(p, end);
      if (Fold(c.code) != wanted) return nullptr;
      p += c.bytes;
    }
    return p;
  }

  void KeepLine(const Utf16Line& line) {
    StartLine();
    Append(line.begin, line.content_end);
    EndLine(line);
  }

  void StartLine() {
    if (!mark_written_) out_.append(mark_);
    mark_written_ = true;
    line_started_ = true;
  }

  void Append(const unsigned char* begin, const unsigned char* end) {
    out_.append(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin));
  }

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
        Append(line.content_end, line.next);
        break;
    }
    line_started_ = false;
  }

  const Utf16Codec& codec_;
  Operation operation_;
  std::vector<std::int32_t> condition_;
  std::int16_t line_number_;
  LineEnds line_ends_;
  ResultWriter& writer_;
  std::string_view mark_;
  std::string out_;
  std::uint64_t bytes_written_ = 0;
  std::uint64_t lines_seen_ = 0;
  bool mark_written_ = false;
  bool line_started_ = false;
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
      if (end == nullptr) {  // a line longer than the buffer
        buffer.resize(buffer.size() * 2);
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
  outcome.bytes_written = run.bytes_written();
  outcome.written = writer.started();
  return outcome;
}

}  // namespace quendry
