#include "engine/line_operation.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/crlf_copy.h"
#include "engine/line_count.h"
#include "engine/line_splitter.h"
#include "engine/pattern_matcher.h"

namespace quendry {
namespace {

constexpr std::string_view kCrLf = "\r\n";
// A UTF-8 character that a piece cuts short is at most this many bytes.
constexpr std::size_t kCutCharacterBytes = 3;

#if defined(__x86_64__)

// The first LF in [p, end) without a CR before it, or nullptr; begin starts the line
// that p is in.
const char* FindBareLfInBytes(const char* begin, const char* p, const char* end) {
  for (; p < end; ++p) {
    if (*p == '\n' && (p == begin || p[-1] != '\r')) return p;
  }
  return nullptr;
}

const char* FindBareLfInVectors(const char* begin, const char* end) {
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
  return FindBareLfInBytes(begin, p, end);
}

__attribute__((target("avx2"))) const char* FindBareLfInWideVectors(const char* begin,
                                                                    const char* end) {
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i cr = _mm256_set1_epi8('\r');
  const char* p = begin;
  unsigned cr_before = 0;  // 1 when the byte before the next thirty-two is a CR
  for (; end - p >= 32; p += 32) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const auto lfs = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, lf)));
    const auto crs = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, cr)));
    const unsigned bare = lfs & ~((crs << 1) | cr_before);
    if (bare != 0) return p + __builtin_ctz(bare);
    cr_before = crs >> 31;
  }
  return FindBareLfInBytes(begin, p, end);
}

#endif

// The first LF in [begin, end) without a CR before it, or nullptr; begin starts a line.
const char* FindBareLf(const char* begin, const char* end) {
#if defined(__x86_64__)
  static const bool has_avx2 = __builtin_cpu_supports("avx2");
  return has_avx2 ? FindBareLfInWideVectors(begin, end) : FindBareLfInVectors(begin, end);
#else
  for (const char* p = begin; p < end; ++p) {
    p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    if (p == nullptr) return nullptr;
    if (p == begin || p[-1] != '\r') return p;
  }
  return nullptr;
#endif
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

#if defined(__x86_64__)

// Of the lines that end among some bytes, the blank ones: an LF right after an LF, or
// after a CR right after an LF. A bit a byte.
struct BlankLineEnds {
  std::uint64_t after_lf;
  std::uint64_t after_cr;
};

// What follows the two bytes before some bytes, bits 0 and 1 of each mask.
struct LineEndCarry {
  std::uint64_t lfs;
  std::uint64_t crs;
};

// The blank line ends among width bytes, given their LFs and CRs; carry moves on past them.
[[gnu::always_inline]] inline BlankLineEnds FindBlankLineEnds(std::uint64_t lfs, std::uint64_t crs,
                                                              int width, LineEndCarry& carry) {
  // Bit i + 2 of these is byte i.
  const std::uint64_t lf_bits = (lfs << 2) | carry.lfs;
  const std::uint64_t cr_bits = (crs << 2) | carry.crs;
  carry = {lfs >> (width - 2), crs >> (width - 2)};
  return {lfs & (lf_bits >> 1), lfs & (cr_bits >> 1) & lf_bits};
}

// Calls visit(line_begin, line_next), left to right, for each of the ends among the
// bytes at p.
template <class Visit>
void VisitBlankLineEnds(const char* p, const BlankLineEnds& ends, Visit& visit) {
  for (std::uint64_t blank = ends.after_lf | ends.after_cr; blank != 0; blank &= blank - 1) {
    const int at = __builtin_ctzll(blank);
    const bool after_lf = (ends.after_lf >> at) & 1;
    visit(p + at - (after_lf ? 0 : 1), p + at + 1);
  }
}

// Sixteen bytes a step; returns where it stopped short of sixteen bytes.
template <class Visit>
const char* VisitBlankLinesInVectors(const char* p, const char* end, LineEndCarry& carry,
                                     Visit& visit) {
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  LineEndCarry step_carry = carry;  // a copy visit cannot reach: no reload after each call
  for (; end - p >= 16; p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const auto lfs = static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf)));
    const auto crs = static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, cr)));
    const BlankLineEnds ends = FindBlankLineEnds(lfs, crs, 16, step_carry);
    if ((ends.after_lf | ends.after_cr) != 0) VisitBlankLineEnds(p, ends, visit);
  }
  carry = step_carry;
  return p;
}

// The same with thirty-two bytes a step.
template <class Visit>
__attribute__((target("avx2"))) const char* VisitBlankLinesInWideVectors(const char* p,
                                                                         const char* end,
                                                                         LineEndCarry& carry,
                                                                         Visit& visit) {
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i cr = _mm256_set1_epi8('\r');
  LineEndCarry step_carry = carry;
  for (; end - p >= 32; p += 32) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const auto lfs = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, lf)));
    const auto crs = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, cr)));
    const BlankLineEnds ends = FindBlankLineEnds(lfs, crs, 32, step_carry);
    if ((ends.after_lf | ends.after_cr) != 0) VisitBlankLineEnds(p, ends, visit);
  }
  carry = step_carry;
  return p;
}

#endif

// Calls visit(line_begin, line_next) for each blank line in [begin, end), left to right;
// begin starts a line. A blank line is an LF, or a CR LF, right at the start of a line;
// whole blocks of bytes are checked at once rather than line by line.
template <class Visit>
void VisitBlankLines(const char* begin, const char* end, Visit visit) {
  const char* p = begin;
#if defined(__x86_64__)
  // As if two LFs came before begin: it starts a line.
  LineEndCarry carry{3, 0};
  static const bool has_avx2 = __builtin_cpu_supports("avx2");
  if (has_avx2) p = VisitBlankLinesInWideVectors(p, end, carry, visit);
  p = VisitBlankLinesInVectors(p, end, carry, visit);
#endif
  const auto starts_line = [begin](const char* at) { return at == begin || at[-1] == '\n'; };
  for (; p < end; ++p) {
    p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    if (p == nullptr) return;
    if (starts_line(p)) {
      visit(p, p + 1);
    } else if (p[-1] == '\r' && starts_line(p - 1)) {
      visit(p - 1, p + 1);
    }
  }
}

// Walks the occurrences of a needle that lie inside a line's own characters (never in
// its line end), left to right, with the line each lies in.
class HitWalker {
 public:
  HitWalker(const TextMatcher& needle, const char* begin, const char* end)
      : needle_(needle), end_(end), line_{begin, begin, begin} {}

  // Finds the first occurrence at or after from: the start of a line, or a place in the
  // line of the last one.
  bool Next(const char* from) {
    for (;;) {
      if (from >= end_) return false;
      const char* line_begin = from >= line_.begin && from < line_.next ? line_.begin : from;
      const TextMatcher::Hit candidate = needle_.FindInLines(line_begin, from, end_);
      if (candidate.begin == nullptr) return false;
      if (candidate.begin >= line_.next) {
        line_ = LineContaining(line_.next, candidate.begin, end_);
      }
      hit_ = candidate.end <= line_.content_end
                 ? candidate
                 : needle_.FindInLines(line_.begin, candidate.begin, line_.content_end);
      if (hit_.begin != nullptr) return true;
      from = line_.next;
    }
  }

  const LineSpan& line() const { return line_; }
  const TextMatcher::Hit& hit() const { return hit_; }

 private:
  const TextMatcher& needle_;
  const char* end_;
  LineSpan line_;
  TextMatcher::Hit hit_;
};

}  // namespace

LineOperation::LineOperation(Operation operation, const TextMatcher* needle,
                             std::int16_t line_number, LineEnds line_ends)
    : operation_(operation), needle_(needle), line_number_(line_number), line_ends_(line_ends) {}

bool LineOperation::KeepsOnlyInputLines(Operation operation, LineEnds line_ends) {
  return line_ends == LineEnds::kKeep &&
         (operation == Operation::kRemoveLinesContaining ||
          operation == Operation::kRemoveLinesNotContaining ||
          operation == Operation::kRemoveLineNumber || operation == Operation::kRemoveBlankLines);
}

void LineOperation::SettleStretch(std::string& out) {
  if (static_cast<std::size_t>(stretch_end_ - stretch_begin_) >= kLongStretch) {
    stretch_writer_->WriteStretch(stretch_begin_, stretch_end_);
  } else {
    out.append(stretch_begin_, stretch_end_);
  }
  stretch_begin_ = nullptr;
  stretch_end_ = nullptr;
}

void LineOperation::AppendLines(const char* begin, const char* end, std::string& out) {
  if (line_ends_ == LineEnds::kKeep) {
    if (stretch_writer_ == nullptr) {
      out.append(begin, end);
    } else if (begin == stretch_end_) {
      stretch_end_ = end;
    } else {
      SettleStretch(out);
      stretch_begin_ = begin;
      stretch_end_ = end;
    }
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
    // The run's lines bound the LFs of any part of it.
    out.resize(old_size + CrLfCopyRoom(static_cast<std::size_t>(end - begin), run_lines_));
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
  run_lines_ = LinesIn(begin, end);
  lines_read_ += run_lines_;
  try {
    ApplyOperation(begin, end, out);
  } catch (const PatternGaveUp& gave_up) {
    throw PatternTooComplex(lines_read_ - run_lines_ + LinesIn(begin, gave_up.line) + 1);
  }
}

void LineOperation::ApplyOperation(const char* begin, const char* end, std::string& out) {
  switch (operation_) {
    case Operation::kRemoveLinesContaining:
      return RemoveLinesContaining(begin, end, out);
    case Operation::kRemoveLinesNotContaining:
      return RemoveLinesNotContaining(begin, end, out);
    case Operation::kRemoveText:
    case Operation::kReplaceText:
      return RemoveText(begin, end, out);
    case Operation::kKeepText:
      return KeepText(begin, end, out);
    case Operation::kRemoveLineNumber:
      return RemoveLineNumber(begin, end, out);
    case Operation::kRemoveBlankLines:
      return RemoveBlankLines(begin, end, out);
  }
}

void LineOperation::RemoveLinesContaining(const char* begin, const char* end, std::string& out) {
  HitWalker walker(*needle_, begin, end);
  const char* kept_from = begin;
  while (walker.Next(kept_from)) {
    AppendLines(kept_from, walker.line().begin, out);
    kept_from = walker.line().next;
    ++lines_removed_;
  }
  AppendLines(kept_from, end, out);
}

void LineOperation::RemoveLinesNotContaining(const char* begin, const char* end, std::string& out) {
  HitWalker walker(*needle_, begin, end);
  std::uint64_t kept = 0;
  for (const char* from = begin; walker.Next(from); from = walker.line().next) {
    AppendLines(walker.line().begin, walker.line().next, out);
    ++kept;
  }
  lines_removed_ += run_lines_ - kept;
}

bool LineOperation::CutOccurrence(const TextMatcher::Hit& hit, std::string& out) const {
  const std::size_t cut_at = out.size();
  if (operation_ == Operation::kReplaceText) needle_->AppendReplacement(out);
  const auto cut = static_cast<std::size_t>(hit.end - hit.begin);
  return out.size() - cut_at != cut || out.compare(cut_at, cut, hit.begin, cut) != 0;
}

void LineOperation::RemoveText(const char* begin, const char* end, std::string& out) {
  HitWalker walker(*needle_, begin, end);
  const char* copied = begin;  // the input before this is dealt with
  LineSpan cut_line{nullptr, nullptr, nullptr};
  bool cut_line_changed = false;
  const auto finish_cut_line = [&] {
    if (cut_line.begin == nullptr) return;
    out.append(copied, cut_line.content_end);
    AppendLineEnd(cut_line, out);
    copied = cut_line.next;
    if (cut_line_changed) ++lines_changed_;
  };
  for (const char* from = begin; walker.Next(from); from = walker.hit().end) {
    if (walker.line().begin != cut_line.begin) {
      finish_cut_line();
      AppendLines(copied, walker.line().begin, out);
      copied = walker.line().begin;
      cut_line = walker.line();
      cut_line_changed = false;
    }
    out.append(copied, walker.hit().begin);
    cut_line_changed = CutOccurrence(walker.hit(), out) || cut_line_changed;
    copied = walker.hit().end;
  }
  finish_cut_line();
  AppendLines(copied, end, out);
}

void LineOperation::KeepText(const char* begin, const char* end, std::string& out) {
  HitWalker walker(*needle_, begin, end);
  std::uint64_t kept = 0;
  LineSpan kept_line{nullptr, nullptr, nullptr};
  const char* unchanged_to = nullptr;  // the kept line's text is whole up to here
  const auto finish_kept_line = [&] {
    if (kept_line.begin == nullptr) return;
    AppendLineEnd(kept_line, out);
    ++kept;
    if (unchanged_to != kept_line.content_end) ++lines_changed_;
  };
  for (const char* from = begin; walker.Next(from); from = walker.hit().end) {
    if (walker.line().begin != kept_line.begin) {
      finish_kept_line();
      kept_line = walker.line();
      unchanged_to = kept_line.begin;
    }
    // Text between two occurrences is left out: the line changed for good.
    unchanged_to = walker.hit().begin == unchanged_to ? walker.hit().end : nullptr;
    out.append(walker.hit().begin, walker.hit().end);
  }
  finish_kept_line();
  lines_removed_ += run_lines_ - kept;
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
  ++lines_removed_;
}

void LineOperation::RemoveBlankLines(const char* begin, const char* end, std::string& out) {
  const char* kept_from = begin;
  VisitBlankLines(begin, end, [&](const char* line_begin, const char* line_next) {
    AppendLines(kept_from, line_begin, out);
    kept_from = line_next;
    ++lines_removed_;
  });
  AppendLines(kept_from, end, out);
}

const char* LineOperation::SettledEnd(const char* begin, const char* end) const {
  const std::size_t unsettled = needle_->max_length() + kCutCharacterBytes;
  return static_cast<std::size_t>(end - begin) > unsettled ? end - unsettled : begin;
}

const char* LineOperation::ApplyLinePiece(const char* begin, const char* end, std::string& out) {
  // A condition whose occurrences have no bound in length is only found in whole lines:
  // taking nothing, the piece grows until the line is whole.
  if (UsesConditionText(operation_) && needle_->max_length() == TextMatcher::kUnbounded) {
    return begin;
  }
  const char* last = end - 1;
  const char* stop = last;
  const auto settled_hit = [&](const char* from, const char* settled) {
    const TextMatcher::Hit hit = needle_->Find(from, end);
    return hit.begin != nullptr && hit.begin < settled ? hit : TextMatcher::Hit{};
  };
  switch (operation_) {
    case Operation::kRemoveLinesContaining:
    case Operation::kRemoveLinesNotContaining: {
      const char* settled = SettledEnd(begin, end);
      if (!long_line_.has_hit) long_line_.has_hit = settled_hit(begin, settled).begin != nullptr;
      if (!long_line_.has_hit) stop = settled;
      // Until the line turns out to be dropped, it is written as it comes.
      const bool dropped = long_line_.has_hit && operation_ == Operation::kRemoveLinesContaining;
      if (!dropped) out.append(begin, stop);
      break;
    }
    case Operation::kRemoveText:
    case Operation::kKeepText:
    case Operation::kReplaceText: {
      const bool keep = operation_ == Operation::kKeepText;
      const char* settled = SettledEnd(begin, end);
      const char* from = begin;
      for (TextMatcher::Hit hit = settled_hit(from, settled); hit.begin != nullptr;
           hit = settled_hit(from, settled)) {
        if (keep) {
          long_line_.has_hit = true;
          out.append(hit.begin, hit.end);
          long_line_.kept_bytes += static_cast<std::uint64_t>(hit.end - hit.begin);
        } else {
          out.append(from, hit.begin);
          // A replacement that is the occurrence itself changes nothing.
          long_line_.has_hit = CutOccurrence(hit, out) || long_line_.has_hit;
        }
        from = hit.end;
      }
      stop = std::max(from, settled);
      if (!keep) out.append(from, stop);
      break;
    }
    case Operation::kRemoveLineNumber: {
      const auto wanted = static_cast<std::uint64_t>(line_number_);
      if (line_number_ < 1 || lines_before_ + 1 != wanted) out.append(begin, last);
      break;
    }
    case Operation::kRemoveBlankLines:
      out.append(begin, last);
      break;
  }
  long_line_.consumed = long_line_.consumed || stop > begin;
  long_line_.bytes += static_cast<std::uint64_t>(stop - begin);
  return stop;
}

bool LineOperation::FinishLine(const char* begin, const char* next, std::string& out) {
  try {
    return FinishLongLine(begin, next, out);
  } catch (const PatternGaveUp&) {
    throw PatternTooComplex(lines_read_);
  }
}

bool LineOperation::FinishLongLine(const char* begin, const char* next, std::string& out) {
  const LongLine seen = long_line_;
  long_line_ = {};
  all_ends_crlf_ = false;
  run_lines_ = 1;
  const LineSpan line = LineAt(begin, next);
  const auto has_hit = [&] {
    return seen.has_hit ||
           needle_->FindInLines(line.begin, line.begin, line.content_end).begin != nullptr;
  };
  ++lines_read_;
  switch (operation_) {
    case Operation::kRemoveLinesContaining:
      if (!has_hit()) break;
      ++lines_removed_;
      return false;
    case Operation::kRemoveLinesNotContaining:
      if (has_hit()) break;
      ++lines_removed_;
      return false;
    case Operation::kRemoveText:
    case Operation::kReplaceText: {
      const std::uint64_t changed_before = lines_changed_;
      RemoveText(begin, next, out);
      if (seen.has_hit && lines_changed_ == changed_before) ++lines_changed_;
      return true;
    }
    case Operation::kKeepText: {
      bool kept = seen.has_hit;
      std::uint64_t kept_bytes = seen.kept_bytes;
      for (TextMatcher::Hit hit = needle_->FindInLines(line.begin, line.begin, line.content_end);
           hit.begin != nullptr;
           hit = needle_->FindInLines(line.begin, hit.end, line.content_end)) {
        out.append(hit.begin, hit.end);
        kept_bytes += static_cast<std::uint64_t>(hit.end - hit.begin);
        kept = true;
      }
      if (!kept) {
        ++lines_removed_;
        return true;
      }
      AppendLineEnd(line, out);
      // Occurrences do not overlap: as long as the line, they are the whole line.
      if (kept_bytes != seen.bytes + static_cast<std::uint64_t>(line.content_end - line.begin)) {
        ++lines_changed_;
      }
      return true;
    }
    case Operation::kRemoveLineNumber: {
      const auto wanted = static_cast<std::uint64_t>(line_number_);
      if (line_number_ < 1 || lines_before_ >= wanted) break;
      if (++lines_before_ != wanted) break;
      ++lines_removed_;
      return false;
    }
    case Operation::kRemoveBlankLines:
      if (seen.consumed || line.begin != line.content_end) break;
      ++lines_removed_;
      return true;
  }
  AppendLines(begin, next, out);
  return true;
}

}  // namespace quendry
