#include "cli/input_list.h"

#include <exception>
#include <string_view>

#include "engine/yield_hook.h"
#include "filelist/folder_tree.h"
#include "filelist/path_probes.h"

namespace quendry {

InputList ListInputFiles(const std::vector<std::string>& paths, const std::string& extension,
                         const std::function<void(const std::string& file)>& listed) {
  InputList list;
  list.files.reserve(paths.size());
  const std::string pattern = extension.empty() ? "*.*" : "*." + extension;
  NoYield no_yield;
  for (const std::string& path : paths) {
    if (!FolderExists(path)) {
      list.files.push_back(path);
      listed(path);
      continue;
    }
    const auto report = [&](std::string_view, int, std::string_view message) {
      list.failures.push_back(path + ": " + std::string(message));
    };
    try {
      ListFolderTree(path, pattern, no_yield, report, [&](std::string file) {
        list.files.push_back(std::move(file));
        listed(list.files.back());
      });
    } catch (const std::exception& error) {
      report({}, 0, error.what());
    }
  }
  return list;
}

}  // namespace quendry
