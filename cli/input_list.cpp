/*
 * Turns PATH arguments into input files. A path that is not an existing folder is kept as given,
 * with no identity. A folder is walked for files matching "*.EXT", and each found file records how
 * much of its path is the folder prefix. Every listed file is reported to `listed`, with its
 * device and inode when the walk found it. Walk failures are collected as messages, not thrown.
 */
#include "cli/input_list.h"

#include <cstring>

#include "cli/message_name.h"
#include "cli/tree_walk.h"
#include "filelist/path_probes.h"
#include "filelist/path_text.h"

namespace quendry {

InputList ListInputFiles(
    const std::vector<std::string>& paths, const std::string& extension, YieldHook& yield,
    const std::function<void(const std::string& file, const FoundIdentity& identity)>& listed) {
  InputList list;
  list.files.reserve(paths.size());
  const std::string pattern = extension.empty() ? "" : "*." + extension;
  for (const std::string& path : paths) {
    if (!FolderExists(path)) {
      list.files.push_back({path});
      // No identity is known without a walk; a missing file is reported the same way.
      listed(path, std::nullopt);
      continue;
    }
    // The walk's paths start with this.
    const std::string folder_prefix = CleanPath(path + "/");
    WalkTree(
        CleanPath(path), pattern, yield,
        [&](FoundFile file) {
          // The stored length is that of the cleaned folder prefix, so the part of the path below
          // the folder starts there.
          list.files.push_back({std::move(file.path), folder_prefix.size()});
          listed(list.files.back().path, std::pair(file.device, file.inode));
        },
        [&](const std::string& failed, int error_number) {
          // A failure is recorded as a message and the walk's other files are still listed.
          list.failures.push_back(MessageName(failed) + ": " + std::strerror(error_number));
        });
  }
  return list;
}

}  // namespace quendry
