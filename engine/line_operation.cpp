#include "engine/line_operation.h"

#include <emmintrin.h>

#include <cstring>

#include "engine/crlf_copy.h"
#include "engine/line_splitter.h"

namespace quendry {
namespace {

constexpr std::string_view kCrLf = "\r\n";

// The first LF in [begin, end) without a CR before it, or nullptr; begin starts a line.
const char* FindBareLf(const char* begin, const char* end) {
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  const char* p = begin;
  unsigned cr_before = 0;  // 1 when the byte before the next sixteen is a CR
  for (; end - p >= 16; p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const auto lfs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf)));
    const auto crs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, cr)));
    const unsigned bare = lfs & ~((crs << 1) | cr_before);
    if (bare != 0) return p + __builtin_ctz(bare);
    cr_before = crs >> 15;
  }
  for (; p < end; ++p) {
    if (*p == '\n' && (p == begin || p[-1] != '\r')) return p;
  }
  return nullptr;
}

// Copies whole lines, dropping the CR of each CR LF end and ending a last line that lacks
// an end with LF.
void AppendWithLf(const char* begin, const char* end, std::string& out) {
  for (const char* p = begin; p < end;) {
    const auto* lf =
        static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    if (lf == nullptr) {
      out.append(p, end);
      out.push_back('\n');
      return;
    }
    out.append(p, lf > p && lf[-1] == '\r' ? lf - 1 : lf);
    out.push_back('\n');
    p = lf + 1;
  }
}

// Calls visit(line_begin, line_next) for each blank line in [begin, end), left to right;
// begin starts a line. A blank line is an LF, or a CR LF, right at the start of a line;
// whole blocks of bytes are checked at once rather than line by line.
template <class Visit>
void VisitBlankLines(const char* begin, const char* end, Visit visit) {
  const auto starts_line = [begin](const char* at) { return at == begin || at[-1] == '\n'; };
  const auto check_lf = [&](const char* lf) {
    if (starts_line(lf)) {
      visit(lf, lf + 1);
    } else if (lf[-1] == '\r' && starts_line(lf - 1)) {
      visit(lf - 1, lf + 1);
    }
  };
  const char* p = begin;
  // The vector steps look two bytes back, so the first two go one by one.
  for (; p < end && p - begin < 2; ++p) {
    if (*p == '\n') check_lf(p);
  }
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  for (; end - p >= 16; p += 16) {
    const auto load = [](const char* at) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    };
    const __m128i before = load(p - 1);
    const __m128i blank_before =
        _mm_or_si128(_mm_cmpeq_epi8(before, lf),
                     _mm_and_si128(_mm_cmpeq_epi8(before, cr), _mm_cmpeq_epi8(load(p - 2), lf)));
    for (auto blank = static_cast<unsigned>(
             _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(load(p), lf), blank_before)));
         blank != 0; blank &= blank - 1) {
      const char* at = p + __builtin_ctz(blank);
      visit(at[-1] == '\n' ? at : at - 1, at + 1);
    }
  }
  for (; p < end; ++p) {
    if (*p == '\n') check_lf(p);
  }
}

// Walks the occurrences of a needle that lie inside a line's own characters (never in
// its line end), left to right, with the line each lies in.
class HitWalker {
 public:
  HitWalker(const Needle& needle, const char* begin, const char* end)
      : needle_(needle), end_(end), line_{begin, begin, begin} {}

  // Finds the first occurrence at or after from.
  bool Next(const char* from) {
    for (;;) {
      const Needle::Hit candidate = needle_.Find(from, end_);
      if (candidate.begin == nullptr) return false;
      if (candidate.begin >= line_.next) {
        line_ = LineContaining(line_.next, candidate.begin, end_);
      }
      hit_ = candidate.end <= line_.content_end ? candidate
                                                : needle_.Find(candidate.begin, line_.content_end);
      if (hit_.begin != nullptr) return true;
      from = line_.next;
    }
  }

  const LineSpan& line() const { return line_; }
  const Needle::Hit& hit() const { return hit_; }

 private:
  const Needle& needle_;
  const char* end_;
  LineSpan line_;
  Needle::Hit hit_;
};

}  // namespace

LineOperation::LineOperation(Operation operation, const Needle* needle, std::int16_t line_number,
                             LineEnds line_ends)
    : operation_(operation), needle_(needle), line_number_(line_number), line_ends_(line_ends) {}

void LineOperation::AppendLines(const char* begin, const char* end, std::string& out) const {
  if (line_ends_ == LineEnds::kKeep) {
    out.append(begin, end);
    return;
  }
  if (line_ends_ == LineEnds::kLf) {
    AppendWithLf(begin, end, out);
    return;
  }
  // The file's last line may lack its line end.
  const bool add_line_end = end > begin && end[-1] != '\n';
  if (all_ends_crlf_) {
    out.append(begin, end);
  } else {
    const std::size_t old_size = out.size();
    out.resize(old_size + CrLfCopyRoom(static_cast<std::size_t>(end - begin)));
    const char* copied_end = CopyWithCrLf(begin, end, out.data() + old_size);
    out.resize(static_cast<std::size_t>(copied_end - out.data()));
  }
  if (add_line_end) out.append(kCrLf);
}

void LineOperation::AppendLineEnd(const LineSpan& line, std::string& out) const {
  switch (line_ends_) {
    case LineEnds::kCrLf:
      out.append(kCrLf);
      return;
    case LineEnds::kLf:
      out.push_back('\n');
      return;
    case LineEnds::kKeep:
      out.append(line.content_end, line.next);
      return;
  }
}

void LineOperation::Apply(const char* begin, const char* end, std::string& out) {
  // Operations that copy most lines check the whole run once; the others check each line
  // they copy.
  const bool copies_most_lines =
      operation_ != Operation::kRemoveLinesNotContaining && operation_ != Operation::kKeepText;
  all_ends_crlf_ =
      line_ends_ == LineEnds::kCrLf && copies_most_lines && FindBareLf(begin, end) == nullptr;
  switch (operation_) {
    case Operation::kRemoveLinesContaining:
      return RemoveLinesContaining(begin, end, out);
    case Operation::kRemoveLinesNotContaining:
      return RemoveLinesNotContaining(begin, end, out);
    case Operation::kRemoveText:
      return RemoveText(begin, end, out);
    case Operation::kKeepText:
      return KeepText(begin, end, out);
    case Operation::kRemoveLineNumber:
      return RemoveLineNumber(begin, end, out);
    case Operation::kRemoveBlankLines:
      return RemoveBlankLines(begin, end, out);
  }
}

void LineOperation::RemoveLinesContaining(const char* begin, const char* end,
                                          std::string& out) const {
  HitWalker walker(*needle_, begin, end);
  const char* kept_from = begin;
  while (walker.Next(kept_from)) {
    AppendLines(kept_from, walker.line().begin, out);
    kept_from = walker.line().next;
  }
  AppendLines(kept_from, end, out);
}

void LineOperation::RemoveLinesNotContaining(const char* begin, const char* end,
                                             std::string& out) const {
  HitWalker walker(*needle_, begin, end);
  for (const char* from = begin; walker.Next(from); from = walker.line().next) {
    AppendLines(walker.line().begin, walker.line().next, out);
  }
}

void LineOperation::RemoveText(const char* begin, const char* end, std::string& out) const {
  HitWalker walker(*needle_, begin, end);
  const char* copied = begin;  // the input before this is dealt with
  LineSpan cut_line{nullptr, nullptr, nullptr};
  const auto finish_cut_line = [&] {
    if (cut_line.begin == nullptr) return;
    out.append(copied, cut_line.content_end);
    AppendLineEnd(cut_line, out);
    copied = cut_line.next;
  };
  for (const char* from = begin; walker.Next(from); from = walker.hit().end) {
    if (walker.line().begin != cut_line.begin) {
      finish_cut_line();
      AppendLines(copied, walker.line().begin, out);
      copied = walker.line().begin;
      cut_line = walker.line();
    }
    out.append(copied, walker.hit().begin);
    copied = walker.hit().end;
  }
  finish_cut_line();
  AppendLines(copied, end, out);
}

void LineOperation::KeepText(const char* begin, const char* end, std::string& out) const {
  HitWalker walker(*needle_, begin, end);
  LineSpan kept_line{nullptr, nullptr, nullptr};
  for (const char* from = begin; walker.Next(from); from = walker.hit().end) {
    if (walker.line().begin != kept_line.begin) {
      if (kept_line.begin != nullptr) AppendLineEnd(kept_line, out);
      kept_line = walker.line();
    }
    out.append(walker.hit().begin, walker.hit().end);
  }
  if (kept_line.begin != nullptr) AppendLineEnd(kept_line, out);
}

void LineOperation::RemoveLineNumber(const char* begin, const char* end, std::string& out) {
  const auto wanted = static_cast<std::uint64_t>(line_number_);
  if (line_number_ < 1 || lines_before_ >= wanted) {
    AppendLines(begin, end, out);
    return;
  }
  const char* p = begin;
  while (p < end && lines_before_ + 1 < wanted) {
    p = LineAt(p, end).next;
    ++lines_before_;
  }
  if (p == end) {
    AppendLines(begin, end, out);
    return;
  }
  AppendLines(begin, p, out);
  AppendLines(LineAt(p, end).next, end, out);
  lines_before_ = wanted;
}

void LineOperation::RemoveBlankLines(const char* begin, const char* end, std::string& out) const {
  const char* kept_from = begin;
  VisitBlankLines(begin, end, [&](const char* line_begin, const char* line_next) {
    AppendLines(kept_from, line_begin, out);
    kept_from = line_next;
  });
  AppendLines(kept_from, end, out);
}

}  // namespace quendry
