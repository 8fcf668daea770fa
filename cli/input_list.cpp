#include "cli/input_list.h"

#include <exception>
#include <string_view>

#include "base/cancelled.h"
#include "cli/message_name.h"
#include "filelist/folder_tree.h"
#include "filelist/path_probes.h"
#include "filelist/path_text.h"

namespace quendry {

InputList ListInputFiles(const std::vector<std::string>& paths, const std::string& extension,
                         YieldHook& yield,
                         const std::function<void(const std::string& file)>& listed) {
  InputList list;
  list.files.reserve(paths.size());
  const std::string pattern = extension.empty() ? "*.*" : "*." + extension;
  for (const std::string& path : paths) {
    if (!FolderExists(path)) {
      list.files.push_back({path});
      listed(path);
      continue;
    }
    // The walk's paths start with this, tidied the same way.
    const std::string folder_prefix = CleanPath(path + "/");
    const auto report = [&](std::string_view, int, std::string_view message) {
      list.failures.push_back(MessageName(path) + ": " + std::string(message));
    };
    try {
      ListFolderTree(path, pattern, yield, report, [&](std::string file) {
        const std::size_t tree_start = file.starts_with(folder_prefix) ? folder_prefix.size() : 0;
        list.files.push_back({std::move(file), tree_start});
        listed(list.files.back().path);
      });
    } catch (const Cancelled&) {
      throw;
    } catch (const std::exception& error) {
      report({}, 0, error.what());
    }
  }
  return list;
}

}  // namespace quendry
