/*
 * Gives the word for each skip reason and counts skips per reason for summaries.
 */
#include "filelist/skip_reason.h"

#include <numeric>

namespace quendry {

std::string_view SkipReasonName(SkipReason reason) {
  switch (reason) {
    case SkipReason::kBinary:
      return "binary";
    case SkipReason::kUtf32:
      return "utf-32";
    case SkipReason::kLink:
      return "link";
    case SkipReason::kFifo:
      return "fifo";
    case SkipReason::kSocket:
      return "socket";
    case SkipReason::kDevice:
      return "device";
    case SkipReason::kDuplicate:
      return "duplicate";
  }
  // Only a value outside the enum reaches this and gets an empty word.
  return "";
}

std::size_t SkipTally::Total() const {
  // The size_t start keeps the sum from narrowing to int.
  return std::accumulate(counts_.begin(), counts_.end(), std::size_t{0});
}

std::string SkipTally::Text() const {
  std::string text;
  // Indexes follow the enum, so the text keeps its order and leaves out reasons with a count of
  // zero.
  for (std::size_t i = 0; i < kSkipReasonCount; ++i) {
    if (counts_[i] == 0) continue;
    // The separator goes only between reasons met.
    if (!text.empty()) text += ", ";
    text += std::to_string(counts_[i]);
    text += ' ';
    text += SkipReasonName(static_cast<SkipReason>(i));
  }
  return text;
}

}  // namespace quendry
