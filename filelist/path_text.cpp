/*
 * Small text helpers for paths; none of them looks at the file system.
 */
#include "filelist/path_text.h"

#include <algorithm>

namespace quendry {

std::string CleanPath(std::string_view path) {
  std::string cleaned;
  cleaned.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    cleaned.push_back(path[i]);
    // Skipping the second slash of a pair turns "a///b" into "a//b": the third slash is copied and
    // starts no new pair.
    if (path[i] == '/' && i + 1 < path.size() && path[i + 1] == '/') ++i;
  }
  return cleaned;
}

bool ListContainsPath(std::span<const std::string> list, std::string_view path) {
  return std::find(list.begin(), list.end(), path) != list.end();
}

std::string FileNameOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  // A path that ends in "/" gives an empty name.
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string OutputPathFor(std::string_view output_folder, std::string_view input_path) {
  std::string output(output_folder);
  // An empty folder text gives "/" followed by the name.
  if (output.empty() || output.back() != '/') output += '/';
  output += FileNameOf(input_path);
  return output;
}

}  // namespace quendry
