/*
 * Lists case variants from a table built on first use: (folded, original) pairs for every code
 * point that simple folding changes. The pairs are sorted so a binary search finds every original
 * sharing a fold.
 */
#include "engine/case_variants.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <utility>

namespace quendry {
namespace {

constexpr std::int32_t kLastCodePoint = 0x10FFFF;

// (folded, original) for every character that folding changes, sorted.
const std::vector<std::pair<std::int32_t, std::int32_t>>& UnfoldTable() {
  static const auto table = [] {
    std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
    // All 0x110000 code points are folded once, on the first call.
    for (std::int32_t code_point = 0; code_point <= kLastCodePoint; ++code_point) {
      const std::int32_t folded = u_foldCase(code_point, U_FOLD_CASE_DEFAULT);
      if (folded != code_point) pairs.emplace_back(folded, code_point);
    }
    std::sort(pairs.begin(), pairs.end());
    return pairs;
  }();
  return table;
}

}  // namespace

std::vector<std::int32_t> CaseVariants(std::int32_t code_point) {
  const std::int32_t folded = u_foldCase(code_point, U_FOLD_CASE_DEFAULT);
  std::vector<std::int32_t> variants{folded};
  const auto& table = UnfoldTable();
  // pair{folded, 0} sorts no later than any pair with that fold, so the loop begins at its first
  // original.
  for (auto it = std::lower_bound(table.begin(), table.end(), std::pair{folded, 0});
       it != table.end() && it->first == folded; ++it) {
    variants.push_back(it->second);
  }
  return variants;
}

}  // namespace quendry
