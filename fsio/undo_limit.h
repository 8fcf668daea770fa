#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quendry {

// How much the journals of runs keep: the last `runs` runs, and no more than `bytes` of
// replaced files in all; older runs go first.
struct UndoLimit {
  std::size_t runs = 20;
  std::uint64_t bytes = std::uint64_t{2} << 30;
};

// "N" (runs), "SIZE" (a number with K, M, G or T: binary units) or "N,SIZE"; what is not
// given stays as by default. Nothing for any other text.
std::optional<UndoLimit> ParseUndoLimit(std::string_view text);

}  // namespace quendry
