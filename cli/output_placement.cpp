/*
 * Decides where each listed file's result goes: over the input itself, flat in an output folder,
 * or below that folder at the input's path from its tree start. In tree mode the constructor opens
 * the output folder once. Prepare then opens or makes the subfolders through that descriptor and
 * records, under a mutex, every folder it made, so several threads can call it. Once preparing is
 * over, RemoveEmptyMadeFolders deletes the ones left empty.
 */
#include "cli/output_placement.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <utility>

#include "base/file_error.h"
#include "cli/long_path.h"
#include "cli/message_name.h"
#include "cli/tree_folder.h"
#include "cli/usage_error.h"
#include "engine/descriptor_path.h"
#include "filelist/path_text.h"

namespace quendry {

OutputPlacement::OutputPlacement(Kind kind, std::string output_folder)
    : kind_(kind), output_folder_(std::move(output_folder)) {
  if (kind_ != Kind::kTree) return;
  // The folder is opened once so that every tree path is reached relative to this descriptor;
  // failing, the run stops with a usage error naming the folder.
  tree_root_ = UniqueFd(open(output_folder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!tree_root_.valid()) {
    throw UsageError("-o: " + QuotedMessageName(output_folder_) + ": " + std::strerror(errno));
  }
}

std::string OutputPlacement::PathFor(const ListedFile& file) const {
  if (kind_ == Kind::kInPlace) return file.path;
  if (!InTree(file)) return OutputPathFor(output_folder_, file.path);
  std::string path = output_folder_;
  if (path.back() != '/') path += '/';
  // Only the input path after tree_start is kept: input "src/a/b.txt" with tree_start 4, in folder
  // "out", gives "out/a/b.txt".
  return path.append(file.path, file.tree_start);
}

PreparedOutput OutputPlacement::Prepare(const ListedFile& file) {
  if (!InTree(file)) {
    ReachablePath target = ReachPath(PathFor(file), true);
    return {std::move(target.path), std::move(target.folder)};
  }
  std::vector<std::string> made;
  UniqueFd folder;
  try {
    folder = OpenTreeFolder(tree_root_.get(), file.path, file.tree_start, made);
  } catch (const FileError&) {
    NoteMadeFolders(made);  // a later part may fail once earlier ones were made
    throw;
  }
  NoteMadeFolders(made);
  // Through the folder just opened: its path cannot be swapped for a link meanwhile.
  std::string path = DescriptorPath(folder.get()) + "/" + FileNameOf(file.path);
  return {std::move(path), std::move(folder)};
}

void OutputPlacement::NoteMadeFolders(const std::vector<std::string>& made) {
  if (made.empty()) return;
  std::lock_guard lock(made_mutex_);
  made_folders_.insert(made_folders_.end(), made.begin(), made.end());
}

void OutputPlacement::RemoveEmptyMadeFolders() {
  // The deepest first: a folder that held only empty folders is empty once they go.
  std::sort(made_folders_.begin(), made_folders_.end(), std::greater<>());
  for (const std::string& folder : made_folders_) RemoveTreeFolderIfEmpty(tree_root_.get(), folder);
  made_folders_.clear();
}

}  // namespace quendry
