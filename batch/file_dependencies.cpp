#include "batch/file_dependencies.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

namespace quendry {
namespace {

// Two identities name the same file when either of their keys agrees.
std::vector<std::string> KeysOf(const FileIdentity& file) {
  std::vector<std::string> keys = {"path:" + file.resolved_path};
  if (file.inode) {
    keys.push_back("inode:" + std::to_string(file.inode->first) + ":" +
                   std::to_string(file.inode->second));
  }
  return keys;
}

std::string ResolvedPath(const std::string& path) {
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
  if (error) resolved = std::filesystem::absolute(path, error).lexically_normal();
  return resolved.string();
}

// The last name of a path, after its last slash.
std::string_view LastName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// A name that stands for itself: not empty, "." or "..".
bool IsPlainName(std::string_view name) { return !name.empty() && name != "." && name != ".."; }

}  // namespace

FileIdentity IdentifyFile(const std::string& path) {
  FileIdentity identity;
  identity.resolved_path = ResolvedPath(path);
  struct stat status {};
  if (stat(path.c_str(), &status) == 0) identity.inode = {{status.st_dev, status.st_ino}};
  return identity;
}

const std::string& FileIdentifier::ResolvedFolder(const std::string& folder) {
  // Up from the folder while the resolution is not known: a folder whose plain last name
  // is no link resolves as its parent's resolution and that name; any other takes the
  // full resolution.
  std::vector<std::string> below;  // folders to resolve from their parents, deepest first
  std::string current = folder;
  std::string resolved;
  std::optional<std::string> resolved_in_full;  // the folder found not from its parent
  for (;;) {
    if (const auto known = resolved_folders_.find(current); known != resolved_folders_.end()) {
      resolved = known->second;
      break;
    }
    const std::size_t slash = current.rfind('/');
    struct stat status {};
    // A path too long to look at is taken for a plain folder: the walk's own folders are.
    if (slash == std::string::npos || !IsPlainName(LastName(current)) ||
        (current.size() < PATH_MAX &&
         (lstat(current.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)))) {
      resolved = ResolvedPath(current);
      resolved_in_full = std::move(current);
      break;
    }
    below.push_back(current);
    current.resize(slash == 0 ? 1 : slash);
  }
  // Lists come folder by folder: recent folders are all the cache needs, and a deep tree's
  // paths would otherwise fill it with bytes growing as the square of its depth.
  const std::size_t adding = below.size() + (resolved_in_full ? 1 : 0);
  if (adding > 0 && resolved_folders_.size() + adding > kCachedFolders) resolved_folders_.clear();
  if (resolved_in_full) resolved_folders_.emplace(std::move(*resolved_in_full), resolved);
  for (auto next = below.rbegin(); next != below.rend(); ++next) {
    if (resolved.back() != '/') resolved.push_back('/');
    resolved.append(LastName(*next));
    resolved_folders_.emplace(*next, resolved);
  }
  return resolved_folders_.find(folder)->second;
}

FileIdentity FileIdentifier::Identify(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view name = LastName(path);
  struct stat status {};
  const bool exists = lstat(path.c_str(), &status) == 0;
  // A link, or a name that is not a plain one, takes the full resolution.
  if (!IsPlainName(name) || (exists && S_ISLNK(status.st_mode))) return IdentifyFile(path);
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : path.substr(0, slash);
  FileIdentity identity;
  identity.resolved_path = ResolvedFolder(folder);
  if (identity.resolved_path.back() != '/') identity.resolved_path.push_back('/');
  identity.resolved_path.append(name);
  if (exists) identity.inode = {{status.st_dev, status.st_ino}};
  return identity;
}

std::vector<std::size_t> OrderingTracker::Add(const FileAccess& entry_access) {
  const std::size_t entry = entries_++;
  std::vector<std::size_t> waits_for;
  std::vector<std::string> read_keys = KeysOf(entry_access.read);
  std::vector<std::string> write_keys = KeysOf(entry_access.write);
  for (const std::string& key : read_keys) {
    FileHistory& history = histories_[key];
    if (history.last_writer) waits_for.push_back(*history.last_writer);
    history.readers_since_write.push_back(entry);
  }
  for (const std::string& key : write_keys) {
    FileHistory& history = histories_[key];
    if (history.last_writer) waits_for.push_back(*history.last_writer);
    for (std::size_t reader : history.readers_since_write) {
      if (reader != entry) waits_for.push_back(reader);
    }
    history.readers_since_write.clear();
    history.last_writer = entry;
  }
  std::sort(waits_for.begin(), waits_for.end());
  waits_for.erase(std::unique(waits_for.begin(), waits_for.end()), waits_for.end());
  read_keys.insert(read_keys.end(), std::make_move_iterator(write_keys.begin()),
                   std::make_move_iterator(write_keys.end()));
  keys_.push_back(std::move(read_keys));
  return waits_for;
}

void OrderingTracker::Forget(std::size_t entry) {
  for (const std::string& key : keys_.front()) {
    const auto found = histories_.find(key);
    if (found == histories_.end()) continue;
    FileHistory& history = found->second;
    if (history.last_writer == entry) history.last_writer.reset();
    std::erase(history.readers_since_write, entry);
    if (!history.last_writer && history.readers_since_write.empty()) histories_.erase(found);
  }
  keys_.pop_front();
}

std::vector<std::vector<std::size_t>> OrderingDependencies(const std::vector<FileAccess>& entries) {
  OrderingTracker tracker;
  std::vector<std::vector<std::size_t>> dependencies;
  dependencies.reserve(entries.size());
  for (const FileAccess& entry : entries) dependencies.push_back(tracker.Add(entry));
  return dependencies;
}

}  // namespace quendry
