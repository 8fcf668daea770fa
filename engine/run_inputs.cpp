/*
 * Keeps the device and inode of this run's inputs in a set guarded by a mutex, and checks each
 * output before it is committed. BeforeCommit refuses an output that would overwrite any input
 * other than the entry's own. When it is the entry's own, AfterCommit drops the old identity if
 * the file's last link goes and adds the output's new one.
 */
#include "engine/run_inputs.h"

#include <sys/stat.h>

#include <optional>

namespace quendry {
namespace {

std::optional<struct stat> StatusOf(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return std::nullopt;
  return status;
}

std::optional<std::pair<dev_t, ino_t>> IdentityOf(const std::string& path) {
  const auto status = StatusOf(path);
  if (!status) return std::nullopt;
  return std::pair(status->st_dev, status->st_ino);
}

}  // namespace

void RunInputs::Add(const std::string& path) {
  // A path that cannot be stat'ed is not added.
  if (const auto id = IdentityOf(path)) Insert(*id);
}

bool RunInputs::Contains(const FileId& id) {
  std::lock_guard lock(mutex_);
  return files_.contains(id);
}

void RunInputs::Insert(const FileId& id) {
  std::lock_guard lock(mutex_);
  files_.insert(id);
}

void RunInputs::Erase(const FileId& id) {
  std::lock_guard lock(mutex_);
  files_.erase(id);
}

void RunInputs::EntryGuard::BeforeCommit(const std::string& output_path) {
  replaces_own_file_ = false;
  const auto target = StatusOf(output_path);
  if (!target) return;
  const FileId target_id(target->st_dev, target->st_ino);
  if (!inputs_.Contains(target_id)) return;
  // Only a target that is an input costs a second look-up.
  if (IdentityOf(input_path_) != target_id) throw InputTargetRefused(output_path);
  replaces_own_file_ = true;
  // With one link, replacing the file ends the old inode; with more, it lives on under other names
  // and stays an input.
  replaced_file_goes_ = target->st_nlink == 1;
  replaced_file_ = target_id;
}

void RunInputs::EntryGuard::AfterCommit(const std::string& output_path) {
  if (!replaces_own_file_) return;
  if (replaced_file_goes_) inputs_.Erase(replaced_file_);
  inputs_.Add(output_path);
}

}  // namespace quendry
