#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quendry {

// A sequence of folded units to be found in a stream of them, one unit at a time, in time
// linear in the stream whatever the sequence (Knuth, Morris and Pratt): after a mismatch
// the stream is never read again, only the sequence's own borders are followed.
class UnitSearch {
 public:
  UnitSearch() = default;
  explicit UnitSearch(std::vector<std::int32_t> units);

  const std::vector<std::int32_t>& units() const { return units_; }
  std::size_t size() const { return units_.size(); }

  // How many leading units of the sequence the stream ends with once unit follows, given
  // that it ended with `matched` of them (fewer than size()) before.
  std::size_t Advance(std::size_t matched, std::int32_t unit) const {
    while (matched > 0 && units_[matched] != unit) matched = borders_[matched - 1];
    return units_[matched] == unit ? matched + 1 : 0;
  }

 private:
  std::vector<std::int32_t> units_;
  // borders_[i]: the length of the longest proper prefix of units_[0..i] that also ends it.
  std::vector<std::size_t> borders_;
};

}  // namespace quendry
