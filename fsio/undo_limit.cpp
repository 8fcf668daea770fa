/*
 * Parses the undo limit. A single part sets runs or bytes, depending on whether it ends in a unit
 * letter; two parts must be runs before the comma and a size after it.
 */
#include "fsio/undo_limit.h"

#include <charconv>
#include <limits>

namespace quendry {
namespace {

std::optional<std::uint64_t> ReadWhole(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Fails on empty text, on a value too large for 64 bits, and on anything after the digits.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return {};
  return value;
}

int UnitShift(char unit) {
  switch (unit) {
    case 'K':
    case 'k':
      return 10;
    case 'M':
    case 'm':
      return 20;
    case 'G':
    case 'g':
      return 30;
    case 'T':
    case 't':
      return 40;
    default:
      return -1;
  }
}

// A part of the limit: a size when it ends in a unit, else a number of runs.
bool ReadPart(std::string_view part, UndoLimit& limit) {
  if (part.empty()) return false;
  const int shift = UnitShift(part.back());
  if (shift < 0) {
    const std::optional<std::uint64_t> runs = ReadWhole(part);
    if (!runs || *runs > std::numeric_limits<std::size_t>::max()) return false;
    limit.runs = static_cast<std::size_t>(*runs);
    return true;
  }
  const std::optional<std::uint64_t> amount = ReadWhole(part.substr(0, part.size() - 1));
  // Rejects an amount whose shift would overflow: "3G" gives 3 << 30, and any amount above max >>
  // 30 fails.
  if (!amount || *amount > (std::numeric_limits<std::uint64_t>::max() >> shift)) return false;
  limit.bytes = *amount << shift;
  return true;
}

}  // namespace

std::optional<UndoLimit> ParseUndoLimit(std::string_view text) {
  UndoLimit limit;
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) {
    if (!ReadPart(text, limit)) return std::nullopt;
    return limit;
  }
  const std::string_view runs = text.substr(0, comma);
  const std::string_view size = text.substr(comma + 1);
  // "10,1G" gives 10 runs and 1 GiB; "1G,10" and "10,5" fail, since the first part must end
  // without a unit and the second with one.
  if (UnitShift(runs.empty() ? ' ' : runs.back()) >= 0 || !ReadPart(runs, limit) || size.empty() ||
      UnitShift(size.back()) < 0 || !ReadPart(size, limit)) {
    return std::nullopt;
  }
  return limit;
}

}  // namespace quendry
