/*
 * Tracks which files a run reads, by device and inode, so one entry's result cannot replace
 * another entry's input. Paths listed up front go cheaply into per-device lists; the first look-up
 * or change sorts them once, notes repeats and drops them, and from then on later additions and
 * removals go into added_ and removed_ so the sorted lists stay as they are. EntryGuard asks
 * Contains before a result replaces a file, lets through only the entry's own input, and after the
 * commit swaps the replaced identity for the result's. Every public member takes mutex_.
 */
#include "fsio/run_inputs.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "fsio/file_place.h"

namespace quendry {
namespace {

std::optional<struct stat> StatusOf(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) == 0) return status;
  // Only a name too long for the system is tried again; any other failure, such as a missing file,
  // names nothing.
  if (errno != ENAMETOOLONG) return std::nullopt;
  try {
    // Past the system's limit, reached from its open folder.
    const FilePlace place = PlaceOf(path, FileError::Stage::kRead);
    // Flags 0 follow a final link, as stat does.
    if (fstatat(place.folder.get(), place.name.c_str(), &status, 0) == 0) return status;
  } catch (const FileError&) {
  }
  return std::nullopt;
}

std::optional<std::pair<dev_t, ino_t>> IdentityOf(const std::string& path) {
  const auto status = StatusOf(path);
  if (!status) return std::nullopt;
  return std::pair(status->st_dev, status->st_ino);
}

}  // namespace

void RunInputs::Add(const std::string& path) {
  if (const auto id = IdentityOf(path)) Insert(*id);
}

void RunInputs::Seal() {
  if (sealed_) return;
  for (auto& [device, inodes] : listed_) {
    std::sort(inodes.begin(), inodes.end());
    // Equal neighbours in the sorted list mark a repeat: inodes {5,3,5} sort to {3,5,5}, note 5 as
    // repeated, then unique leaves {3,5}.
    for (auto at = std::adjacent_find(inodes.begin(), inodes.end()); at != inodes.end();
         at = std::adjacent_find(at + 1, inodes.end())) {
      repeated_.emplace(device, *at);
    }
    inodes.erase(std::unique(inodes.begin(), inodes.end()), inodes.end());
  }
  sealed_ = true;
}

// Needs the lists sealed, since binary_search relies on their order; callers hold the mutex.
bool RunInputs::Listed(const FileId& id) const {
  const auto device = listed_.find(id.first);
  return device != listed_.end() &&
         std::binary_search(device->second.begin(), device->second.end(), id.second);
}

bool RunInputs::ListedMoreThanOnce(const FileId& id) {
  std::lock_guard lock(mutex_);
  Seal();
  return repeated_.contains(id);
}

bool RunInputs::AnyListedMoreThanOnce() {
  std::lock_guard lock(mutex_);
  Seal();
  return !repeated_.empty();
}

bool RunInputs::Contains(const FileId& id) {
  std::lock_guard lock(mutex_);
  Seal();
  // An identity counts when added after sealing, or listed and not erased since.
  return added_.contains(id) || (Listed(id) && !removed_.contains(id));
}

void RunInputs::Insert(const FileId& id) {
  std::lock_guard lock(mutex_);
  // Before sealing, a repeat is appended as it comes; Seal finds it later.
  if (!sealed_) {
    listed_[id.first].push_back(id.second);
    return;
  }
  removed_.erase(id);
  // After sealing, adding a listed file back only undoes its removal.
  if (!Listed(id)) added_.insert(id);
}

void RunInputs::Erase(const FileId& id) {
  std::lock_guard lock(mutex_);
  Seal();
  added_.erase(id);
  // Only a listed identity needs a note in removed_, since the listed lists are left unchanged
  // after sealing.
  if (Listed(id)) removed_.insert(id);
}

void RunInputs::EntryGuard::BeforeReplacing(const std::string& output_path,
                                            const struct stat& target) {
  // Cleared first, so a guard used for a second target carries nothing from the first.
  replaces_own_file_ = false;
  const FileId target_id(target.st_dev, target.st_ino);
  if (!inputs_.Contains(target_id)) return;
  // Only a target that is an input costs a second look-up.
  if ((read_ ? read_ : IdentityOf(input_path_)) != target_id) {
    throw InputTargetRefused(output_path);
  }
  replaces_own_file_ = true;
  // With one link the commit takes the file's last name, so its inode may be given to a new file.
  replaced_file_goes_ = target.st_nlink == 1;
  replaced_file_ = target_id;
}

void RunInputs::EntryGuard::AfterCommit(const std::string& output_path) {
  if (!replaces_own_file_) return;
  // The old identity leaves the inputs and the file now at output_path joins them, found by
  // following links as Add(path) does.
  if (replaced_file_goes_) inputs_.Erase(replaced_file_);
  inputs_.Add(output_path);
}

}  // namespace quendry
