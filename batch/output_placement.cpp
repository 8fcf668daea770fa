#include "batch/output_placement.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "base/file_error.h"
#include "filelist/path_text.h"
#include "fsio/tree_folder.h"

namespace quendry {

OutputPlacement::OutputPlacement(Kind kind, std::string output_folder)
    : kind_(kind), output_folder_(std::move(output_folder)) {
  if (kind_ == Kind::kInPlace) return;
  // Looked up once: a folder swapped for a link later leads no result elsewhere.
  output_root_ = PlaceOf(output_folder_ + "/", FileError::Stage::kWrite).folder;
}

std::string OutputPlacement::PathFor(const ListedFile& file) const {
  if (kind_ == Kind::kInPlace) return file.path;
  if (!InTree(file)) return OutputPathFor(output_folder_, file.path);
  std::string path = output_folder_;
  if (path.back() != '/') path += '/';
  return path.append(file.path, file.tree_start);
}

FilePlace OutputPlacement::Prepare(const ListedFile& file, FilePlace input) {
  constexpr FileError::Stage kWrite = FileError::Stage::kWrite;
  if (kind_ == Kind::kInPlace) return input;
  if (!InTree(file)) return {SameFolder(output_root_.get(), kWrite), FileNameOf(file.path)};
  std::vector<std::string> made;
  UniqueFd folder;
  try {
    folder = OpenTreeFolder(output_root_.get(), file.path, file.tree_start, made);
  } catch (const FileError&) {
    NoteMadeFolders(made);  // a later part may fail once earlier ones were made
    throw;
  }
  NoteMadeFolders(made);
  return {std::move(folder), FileNameOf(file.path)};
}

void OutputPlacement::NoteMadeFolders(const std::vector<std::string>& made) {
  if (made.empty()) return;
  std::lock_guard lock(made_mutex_);
  made_folders_.insert(made_folders_.end(), made.begin(), made.end());
}

void OutputPlacement::RemoveEmptyMadeFolders() {
  // The deepest first: a folder that held only empty folders is empty once they go.
  std::sort(made_folders_.begin(), made_folders_.end(), std::greater<>());
  for (const std::string& folder : made_folders_)
    RemoveTreeFolderIfEmpty(output_root_.get(), folder);
  made_folders_.clear();
}

}  // namespace quendry
