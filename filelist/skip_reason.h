#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace quendry {

// Why an entry met in a folder walk was left out without failing. Summaries name the
// reasons in this order.
// kDuplicate: a file the run already processed in place, reached again.
enum class SkipReason { kBinary, kUtf32, kLink, kFifo, kSocket, kDevice, kDuplicate };
inline constexpr std::size_t kSkipReasonCount = 7;

// The word messages use for a reason: "binary", "utf-32", "link"...
std::string_view SkipReasonName(SkipReason reason);

// How many entries were skipped for each reason.
class SkipTally {
 public:
  void Add(SkipReason reason) { ++counts_[static_cast<std::size_t>(reason)]; }
  std::size_t Total() const;
  // "2 binary, 1 link": the reasons met, in order; empty when none was.
  std::string Text() const;

 private:
  std::array<std::size_t, kSkipReasonCount> counts_{};
};

}  // namespace quendry
