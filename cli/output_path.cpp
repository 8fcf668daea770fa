/*
 * Joins an output folder and the file name of an input path into one result path.
 */
#include "cli/output_path.h"

namespace quendry {

std::string_view FileNameOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string OutputPathFor(std::string_view output_folder, std::string_view input_path) {
  std::string output(output_folder);
  // An empty folder gives "/name".
  if (output.empty() || output.back() != '/') output += '/';
  output += FileNameOf(input_path);
  return output;
}

}  // namespace quendry
