#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/letter_case.h"
#include "engine/text_matcher.h"
#include "text/code_page.h"

namespace quendry {

// Several condition texts found in one pass, whatever their number: a line holds the
// condition when it holds any of them. Texts are folded into units as a Needle folds one
// (an ASCII set in UTF-8 text folds ASCII letters only), and one automaton over the units
// of them all (Aho and Corasick) reads each unit of the text once, so a thousand texts
// cost about what one does. Texts the code page cannot write, empty ones and those holding
// a line feed occur nowhere.
class NeedleSet : public TextMatcher {
 public:
  NeedleSet(const std::vector<std::string>& conditions_utf8, const CodePage& code_page,
            LetterCase letter_case);

  // For text decoded from UTF-16, as Needle::ForUtf16.
  static NeedleSet ForUtf16(const std::vector<std::string>& conditions_utf8,
                            LetterCase letter_case);

  Hit Find(const char* from, const char* end) const override;
  std::size_t max_length() const override { return max_length_; }

 private:
  // Bytes: each byte of the text is a unit, folded by a table. Code points: each UTF-8
  // unit of the text, folded as a Needle folds it.
  enum class Kind { kBytes, kCodePoints };
  using Units = std::vector<std::int32_t>;

  NeedleSet(Kind kind, LetterCase letter_case) : kind_(kind), letter_case_(letter_case) {}
  // unit_bytes: the most bytes a unit of text takes.
  void Build(const std::vector<Units>& needles, std::size_t unit_bytes);
  std::uint32_t ClassOf(std::int32_t unit) const;
  // Where reading the text moves from the state at `offset` on a unit of that class.
  std::uint32_t Step(std::uint32_t offset, std::uint32_t unit_class) const {
    return next_[offset | unit_class];
  }
  std::uint32_t LongestEndingAt(std::uint32_t offset) const {
    return longest_ending_[offset >> class_shift_];
  }
  std::uint32_t DepthAt(std::uint32_t offset) const { return depth_[offset >> class_shift_]; }
  // Reading on from p in the state at offset, where some needle ends: the leftmost of the
  // occurrences that start no later than that one, the longest of those starting together.
  Hit SettleBytes(std::uint32_t offset, const unsigned char* p, const unsigned char* end) const;
  Hit FindBytesInOneLane(const unsigned char* from, const unsigned char* end) const;
  // Reading on alone from p in the state at offset, which has no needle ending there: the
  // occurrence that starts before part_end, if any.
  Hit FinishPart(std::uint32_t offset, const unsigned char* p, const unsigned char* part_end,
                 const unsigned char* end) const;
  Hit FindBytes(const unsigned char* from, const unsigned char* end) const;
  Hit FindCodePoints(const unsigned char* from, const unsigned char* end) const;

  Kind kind_;
  LetterCase letter_case_;
  // Bytes: the class of each byte once folded. Code points: of each ASCII character.
  std::array<std::uint32_t, 256> byte_class_{};
  std::unordered_map<std::int32_t, std::uint32_t> unit_class_;  // every unit in some needle
  unsigned class_shift_ = 0;  // a state's row of next_ holds 1 << class_shift_ classes
  // next_[offset | class]: the offset of the next state; a state's offset is its number
  // shifted by class_shift_. State 0 (no unit matched) is the start.
  std::vector<std::uint32_t> next_;
  std::vector<std::uint32_t> depth_;           // units the state has matched
  std::vector<std::uint32_t> longest_ending_;  // units of the longest needle ending there, or 0
  // States from here on have some needle ending there.
  std::uint32_t first_hit_offset_ = 0;
  std::size_t max_length_ = 0;
};

}  // namespace quendry
