#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "batch/decoded_lines.h"
#include "batch/diff_style.h"
#include "fsio/spool.h"

namespace quendry {

// Turns the lines of an old and a new text, told in order as same, removed or added, into
// unified-diff hunks with three lines of context; hunks closer than twice that merge.
// Within a run of changes the removed lines come first, as diff -u shows them.
class HunkWriter {
 public:
  HunkWriter(Spool& out, DiffStyle style) : out_(out), style_(style) {}

  void Same(const TextLine& line);
  void Removed(const TextLine& line);
  void Added(const TextLine& line);
  // Closes the last hunk.
  void Finish();

 private:
  static constexpr std::size_t kContext = 3;

  // Opens a hunk with the held lines as its leading context, unless one is open.
  void StartChange();
  void CloseHunk();
  void WriteLine(Spool& to, char prefix, std::string_view color, const TextLine& line) const;

  Spool& out_;
  const DiffStyle style_;
  std::uint64_t old_lines_ = 0;  // passed so far on each side
  std::uint64_t new_lines_ = 0;
  // The latest same lines outside any hunk, oldest first from held_first_: a ring whose
  // lines keep their storage from line to line.
  std::array<TextLine, kContext> held_;
  std::size_t held_first_ = 0;
  std::size_t held_count_ = 0;
  bool open_ = false;
  std::uint64_t old_start_ = 0;
  std::uint64_t new_start_ = 0;
  std::uint64_t old_count_ = 0;
  std::uint64_t new_count_ = 0;
  std::size_t trailing_ = 0;  // same lines written since the open hunk's last change
  Spool body_;                // the open hunk's lines
  Spool added_;               // added lines waiting for the current run of changes to end
};

}  // namespace quendry
