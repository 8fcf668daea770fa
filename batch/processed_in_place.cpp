/*
 * Remembers, by device and inode, the files an in-place run has already processed, so that an
 * entry reaching one of them again is skipped. Take runs before an entry and Ran after it, and Ran
 * records only the visits that Take marked repeated.
 */
#include "batch/processed_in_place.h"

#include <sys/stat.h>

#include <optional>

namespace quendry {
namespace {

std::optional<RunInputs::FileId> IdOf(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return std::nullopt;
  return RunInputs::FileId(status.st_dev, status.st_ino);
}

}  // namespace

ProcessedInPlace::Visit ProcessedInPlace::Take(const std::string& input_path) {
  // The usual list, each file once, costs no look-up.
  if (!inputs_.AnyListedMoreThanOnce()) return {};
  const std::optional<RunInputs::FileId> input = IdOf(input_path);
  if (!input) return {};  // fails in its turn
  {
    std::lock_guard lock(mutex_);
    if (processed_.contains(*input)) return {true, false};
  }
  return {false, inputs_.ListedMoreThanOnce(*input)};
}

void ProcessedInPlace::Ran(const Visit& visit, const std::string& input_path) {
  if (!visit.repeated) return;
  const std::optional<RunInputs::FileId> now = IdOf(input_path);
  if (!now) return;
  std::lock_guard lock(mutex_);
  // The insert happens under the lock because other workers read the set in Take at the same time.
  processed_.insert(*now);
}

}  // namespace quendry
