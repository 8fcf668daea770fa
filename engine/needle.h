#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/letter_case.h"
#include "engine/text_matcher.h"
#include "engine/unit_search.h"
#include "text/code_page.h"

namespace quendry {

// A condition text prepared for finding it, without regard to letter case unless asked,
// in the bytes of one code page. A text the code page cannot write, the empty text, and a text
// holding a line feed (no line holds one) occur nowhere. Finding takes time linear in
// the bytes searched, whatever the condition.
class Needle : public TextMatcher {
 public:
  Needle(std::string_view condition_utf8, const CodePage& code_page,
         LetterCase letter_case = LetterCase::kIgnored);

  // For text decoded from UTF-16 (text/utf16_bytes.h): every character folds as a code
  // point, ASCII ones too, and a condition that is not valid UTF-8 occurs nowhere.
  static Needle ForUtf16(std::string_view condition_utf8,
                         LetterCase letter_case = LetterCase::kIgnored);

  // The leftmost occurrence that starts at or after from and lies wholly before end.
  Hit Find(const char* from, const char* end) const override;

  // Bytes in the longest possible occurrence; 0 when it occurs nowhere.
  std::size_t max_length() const override { return kind_ == Kind::kNowhere ? 0 : max_length_; }

 private:
  static constexpr int kMaxProbeBytes = 4;

  // Candidates must hold one of these bytes at this distance from their start.
  struct Probe {
    std::size_t offset = 0;
    int count = 0;
    unsigned char bytes[kMaxProbeBytes] = {};
    // Set when the bytes differ in at most one bit (as the two cases of most letters):
    // then a byte belongs exactly when byte | spread_bit == joined.
    bool one_bit = false;
    unsigned char spread_bit = 0;
    unsigned char joined = 0;
  };

  enum class Kind { kNowhere, kBytes, kCodePoints };

  Needle() = default;
  // A condition holding a line feed occurs nowhere: no line holds one.
  void RefuseLineFeed();

  void PrepareBytes(std::string_view encoded, const FoldTable& fold_table);
  void PrepareCodePoints(std::string_view utf8);
  void ChooseProbes(const std::vector<std::vector<unsigned char>>& bytes_at_offset);
  bool ProbesMatch(const unsigned char* start) const;
  // The leftmost occurrence at or after from, testing the probes one position at a time.
  Hit ScanPositions(const unsigned char* from, const unsigned char* end) const;
  template <typename FirstMask, typename SecondMask>
  Hit Scan(const unsigned char* from, const unsigned char* end, FirstMask first,
           SecondMask second) const;
  // The end of an occurrence starting at start, or nullptr; adds the units it compared
  // to work.
  const unsigned char* MatchAt(const unsigned char* start, const unsigned char* end,
                               std::size_t& work) const;
  // Whether confirming candidates has cost so much more than the bytes it got past that
  // the rest of the search should go unit by unit.
  bool ConfirmingTooDear(std::size_t work, std::size_t bytes_past) const;
  // The leftmost occurrence at or after from, reading each unit once.
  Hit FindLinear(const unsigned char* from, const unsigned char* end) const;

  Kind kind_ = Kind::kNowhere;
  LetterCase letter_case_ = LetterCase::kIgnored;
  const FoldTable* fold_table_ = nullptr;
  std::string folded_bytes_;  // kBytes
  // Folded units: bytes for kBytes; characters for kCodePoints, a lone byte b as -1 - b.
  UnitSearch search_;
  // kCodePoints: false when an occurrence may start inside a character (the condition
  // starts with a lone continuation byte); then only candidates are confirmed.
  bool linear_ = true;
  std::size_t min_length_ = 0;  // bytes in the shortest possible occurrence
  std::size_t max_length_ = 0;
  Probe first_;
  Probe second_;  // the first one again when there is only one
};

}  // namespace quendry
