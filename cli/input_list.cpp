#include "cli/input_list.h"

#include <exception>
#include <string_view>

#include "app/cancelled.h"
#include "cli/message_name.h"
#include "filelist/folder_tree.h"
#include "filelist/path_probes.h"

namespace quendry {

InputList ListInputFiles(const std::vector<std::string>& paths, const std::string& extension,
                         YieldHook& yield,
                         const std::function<void(const std::string& file)>& listed) {
  InputList list;
  list.files.reserve(paths.size());
  const std::string pattern = extension.empty() ? "*.*" : "*." + extension;
  for (const std::string& path : paths) {
    if (!FolderExists(path)) {
      list.files.push_back(path);
      listed(path);
      continue;
    }
    const auto report = [&](std::string_view, int, std::string_view message) {
      list.failures.push_back(MessageName(path) + ": " + std::string(message));
    };
    try {
      ListFolderTree(path, pattern, yield, report, [&](std::string file) {
        list.files.push_back(std::move(file));
        listed(list.files.back());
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
