#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "bench/split_mix.h"

namespace quendry {

enum class LineEnds { kLf, kCrLf, kMixed };

// What a generator has produced so far.
struct CorpusCounts {
  uint64_t lines = 0;
  uint64_t blank_lines = 0;
  uint64_t marker_lines = 0;
};

// Deterministic XML-like text: items of a catalog, with about 5 % blank lines and 3 % of
// lines holding the marker word in mixed letter case. Ordinary lines never hold the marker
// but do hold near misses, so that a search has candidates to reject.
class CorpusText {
 public:
  static constexpr std::string_view kMarker = "overlay";

  CorpusText(uint64_t seed, LineEnds line_ends);

  void BeginDocument(std::string& out);
  void AppendLine(std::string& out);
  void EndDocument(std::string& out);

  const CorpusCounts& counts() const { return counts_; }

 private:
  void AppendItemLine(std::string& out);
  void AppendMarkerLine(std::string& out);
  void AppendWords(int count, std::string_view separator, std::string& out);
  void AppendMarkerWord(std::string& out);
  std::string_view Word();
  void EndLine(std::string& out);

  SplitMix random_;
  LineEnds line_ends_;
  std::string_view eol_;
  CorpusCounts counts_;
  uint64_t next_item_id_ = 1;
  int item_step_ = 0;  // 0: no item open.
  int item_text_lines_ = 0;
};

}  // namespace quendry
