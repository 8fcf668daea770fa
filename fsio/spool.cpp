/*
 * Collects text in memory until it reaches 1 MiB, then writes that to the temporary file and
 * carries on in memory. MoveTo hands on the file's part before the memory part, which is always
 * the newer.
 */
#include "fsio/spool.h"

namespace quendry {
namespace {

constexpr std::size_t kHeldBytes = std::size_t{1} << 20;

}  // namespace

void Spool::Append(std::string_view text) {
  held_.append(text);
  if (held_.size() < kHeldBytes) return;
  file_.Write(held_.data(), held_.size());
  held_.clear();
  spilled_ = true;
}

void Spool::MoveTo(const std::function<void(std::string_view)>& sink) {
  if (spilled_) {
    file_.CopyTo(sink);
    file_.CutBackTo(0);
    spilled_ = false;
  }
  if (!held_.empty()) sink(held_);
  held_.clear();
}

void Spool::MoveTo(Spool& other) {
  if (!spilled_ && !other.spilled_ && other.held_.empty()) {
    other.held_.swap(held_);  // the common case: no copy
    return;
  }
  MoveTo([&other](std::string_view text) { other.Append(text); });
}

}  // namespace quendry
