#include "filelist/window_folder_add.h"

#include <cstdint>
#include <system_error>

#include "filelist/attribute_word.h"
#include "filelist/folder_listing.h"
#include "filelist/path_text.h"
#include "filelist/window_folder_walk.h"

namespace quendry {
namespace {

// A dot-file that is only hidden (writable) is left out; a read-only one is not.
constexpr std::uint32_t kSkippedFileAttributes = kAttributeHidden | kAttributeArchive;

// The listing has already opened the file once; a second look would only cost time.
bool IsAddedFile(const std::string& path, std::string_view name) {
  if (name.starts_with('~')) return false;
  // Only a dot-name is hidden, so only a dot-file can have the skipped word.
  if (!name.starts_with('.')) return true;
  std::error_code error;
  const std::uint32_t word = AttributeWord(path, error);
  // A file gone since it was opened is skipped like any other that vanished.
  return !error && word != kSkippedFileAttributes;
}

}  // namespace

void ListFolderTree(const std::string& root, std::string_view pattern, YieldHook& yield,
                    const ErrorReporter& walk_reporter,
                    const std::function<void(std::string)>& add) {
  std::vector<std::string> queue{root + "/"};
  GetSubDirectories2016(queue, true, yield, walk_reporter);
  for (const std::string& entry : queue) {
    const std::string folder = entry.substr(0, entry.size() - 1);
    for (const std::string& name : ListFolderFiles(folder, pattern)) {
      const std::string path = folder + "/" + name;
      if (IsAddedFile(path, name)) add(CleanPath(path));
    }
  }
}

std::vector<std::string> ListFolderTree(const std::string& root, std::string_view pattern,
                                        YieldHook& yield, const ErrorReporter& walk_reporter) {
  std::vector<std::string> paths;
  ListFolderTree(root, pattern, yield, walk_reporter,
                 [&paths](std::string path) { paths.push_back(std::move(path)); });
  return paths;
}

}  // namespace quendry
