/*
 * Builds the border table in one pass, falling back along earlier borders on a mismatch: units
 * 1,2,1,2,1 give borders 0,0,1,2,3.
 */
#include "engine/unit_search.h"

#include <utility>

namespace quendry {

UnitSearch::UnitSearch(std::vector<std::int32_t> units)
    : units_(std::move(units)), borders_(units_.size(), 0) {
  std::size_t border = 0;
  for (std::size_t i = 1; i < units_.size(); ++i) {
    while (border > 0 && units_[i] != units_[border]) border = borders_[border - 1];
    if (units_[i] == units_[border]) ++border;
    borders_[i] = border;
  }
}

}  // namespace quendry
