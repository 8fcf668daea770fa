/*
 * Builds unified-diff hunks as lines arrive one by one. Same lines wait in a three-line ring until
 * a change opens a hunk with them as leading context. Up to three same lines after the last change
 * are written as trailing context, and a hunk closes only once three more are held beyond them, so
 * changes at most six same lines apart share a hunk. Removed lines go straight to the hunk body
 * while added lines wait in their own spool, so each run of changes shows its removals first.
 */
#include "batch/hunk_writer.h"

#include <string>

namespace quendry {
namespace {

// A hunk header's range: a start and count, the count left out when 1; an empty range
// starts at the line before it.
std::string Range(std::uint64_t start, std::uint64_t count) {
  if (count == 1) return std::to_string(start);
  // Start 5 with count 3 gives "5,3"; an empty side with start 5 gives "4,0".
  return std::to_string(count == 0 ? start - 1 : start) + "," + std::to_string(count);
}

}  // namespace

void HunkWriter::WriteLine(Spool& to, char prefix, std::string_view color,
                           const TextLine& line) const {
  to.Append(color);
  to.Append(std::string_view(&prefix, 1));
  ForEachPiece(line, [&to](std::string_view piece) { to.Append(piece); });
  to.Append(color.empty() ? "\n" : std::string(style_.Reset()) + "\n");
  if (line.terminator == LineTerminator::kNone) to.Append("\\ No newline at end of file\n");
}

void HunkWriter::Same(const TextLine& line) {
  added_.MoveTo(body_);
  ++old_lines_;
  ++new_lines_;
  if (open_ && trailing_ < kContext) {
    WriteLine(body_, ' ', "", line);
    ++old_count_;
    ++new_count_;
    ++trailing_;
    return;
  }
  if (held_count_ < kContext) {
    held_[(held_first_ + held_count_++) % kContext] = line;
    return;
  }
  // The oldest goes: too far from the open hunk's last change for the next change to join it.
  held_[held_first_] = line;
  held_first_ = (held_first_ + 1) % kContext;
  if (open_) CloseHunk();
}

void HunkWriter::StartChange() {
  if (!open_) {
    open_ = true;
    old_start_ = old_lines_ - held_count_ + 1;
    new_start_ = new_lines_ - held_count_ + 1;
    old_count_ = 0;
    new_count_ = 0;
  }
  for (std::size_t i = 0; i < held_count_; ++i) {
    WriteLine(body_, ' ', "", held_[(held_first_ + i) % kContext]);
  }
  old_count_ += held_count_;
  new_count_ += held_count_;
  held_first_ = 0;
  held_count_ = 0;
  trailing_ = 0;
}

void HunkWriter::Removed(const TextLine& line) {
  StartChange();
  ++old_lines_;
  ++old_count_;
  WriteLine(body_, '-', style_.Removed(), line);
}

void HunkWriter::Added(const TextLine& line) {
  StartChange();
  ++new_lines_;
  ++new_count_;
  WriteLine(added_, '+', style_.Added(), line);
}

void HunkWriter::CloseHunk() {
  // The header goes out before the body because the counts are known only once the hunk closes.
  added_.MoveTo(body_);
  out_.Append(style_.HunkHeader());
  out_.Append("@@ -" + Range(old_start_, old_count_) + " +" + Range(new_start_, new_count_) +
              " @@");
  out_.Append(style_.Reset());
  out_.Append("\n");
  body_.MoveTo(out_);
  open_ = false;
}

void HunkWriter::Finish() {
  if (open_) CloseHunk();
}

}  // namespace quendry
