/*
 * Works out, for each entry of a list of file accesses, the earlier entries it must wait for, so
 * that reads and writes of one file keep their listed order. A file is known by a path key and,
 * when stat succeeds, by a device-and-inode key as well. A history per key records the file's last
 * writer and the readers since that write.
 */
#include "cli/file_dependencies.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <unordered_map>

namespace quendry {
namespace {

// What is known about one file while walking the list.
struct FileHistory {
  // The entry that last wrote the file under this key, if any.
  std::optional<std::size_t> last_writer;
  // Entries that read the file since its last write; the next writer must wait for all of them.
  std::vector<std::size_t> readers_since_write;
};

// Two identities name the same file when either of their keys agrees.
std::vector<std::string> KeysOf(const FileIdentity& file) {
  std::vector<std::string> keys = {"path:" + file.resolved_path};
  if (file.inode) {
    keys.push_back("inode:" + std::to_string(file.inode->first) + ":" +
                   std::to_string(file.inode->second));
  }
  return keys;
}

}  // namespace

FileIdentity IdentifyFile(const std::string& path) {
  FileIdentity identity;
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
  // When weakly_canonical fails, the path is made absolute and lexically normalised instead,
  // without following links.
  if (error) resolved = std::filesystem::absolute(path, error).lexically_normal();
  identity.resolved_path = resolved.string();
  struct stat status {};
  // When stat fails, for example for a file not yet there, only the path key identifies the file.
  if (stat(path.c_str(), &status) == 0) identity.inode = {{status.st_dev, status.st_ino}};
  return identity;
}

std::vector<std::vector<std::size_t>> OrderingDependencies(const std::vector<FileAccess>& entries) {
  std::vector<std::vector<std::size_t>> dependencies(entries.size());
  std::unordered_map<std::string, FileHistory> histories;
  for (std::size_t entry = 0; entry < entries.size(); ++entry) {
    std::vector<std::size_t>& waits_for = dependencies[entry];
    for (const std::string& key : KeysOf(entries[entry].read)) {
      FileHistory& history = histories[key];
      // A read waits for the last write to the same file.
      if (history.last_writer) waits_for.push_back(*history.last_writer);
      history.readers_since_write.push_back(entry);
    }
    for (const std::string& key : KeysOf(entries[entry].write)) {
      FileHistory& history = histories[key];
      if (history.last_writer) waits_for.push_back(*history.last_writer);
      // A write waits for every read since the last write, except its own read of the same file.
      for (std::size_t reader : history.readers_since_write) {
        if (reader != entry) waits_for.push_back(reader);
      }
      history.readers_since_write.clear();
      history.last_writer = entry;
    }
    // The two keys of one file can add the same earlier entry twice. For example, a reader of a
    // file entry 0 wrote gets [0, 0], and this leaves [0].
    std::sort(waits_for.begin(), waits_for.end());
    waits_for.erase(std::unique(waits_for.begin(), waits_for.end()), waits_for.end());
  }
  return dependencies;
}

}  // namespace quendry
