/*
 * Builds and parses the sample list text: SampleListText lists the samples folder beside the
 * program and joins the full paths with "|", and SplitSampleList takes such a text apart again.
 */
#include "samples/sample_list.h"

#include "filelist/folder_listing.h"

namespace quendry {

std::string SamplesFolderOf(std::string_view program_folder) {
  return std::string(program_folder) + "/Samples";
}

std::string SampleListText(std::string_view program_folder) {
  const std::string folder = SamplesFolderOf(program_folder);
  std::string text;
  for (const std::string& name : ListFolderFiles(folder, "*.*")) {
    // A bar goes before each name but the first, so one file gives its path with no bar.
    if (!text.empty()) text.push_back('|');
    text += folder + "/" + name;
  }
  return text;
}

// Splits at each bar, so "a||b" gives "a", "", "b" and a trailing bar gives a final empty path;
// only the wholly empty text gives no paths.
std::vector<std::string> SplitSampleList(std::string_view text) {
  std::vector<std::string> paths;
  if (text.empty()) return paths;
  std::size_t start = 0;
  for (std::size_t bar = text.find('|'); bar != std::string_view::npos;
       bar = text.find('|', start)) {
    paths.emplace_back(text.substr(start, bar - start));
    start = bar + 1;
  }
  paths.emplace_back(text.substr(start));
  return paths;
}

}  // namespace quendry
