#include "cli/output_placement.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "cli/message_name.h"
#include "cli/tree_folder.h"
#include "cli/usage_error.h"
#include "engine/descriptor_path.h"
#include "filelist/path_text.h"

namespace quendry {

OutputPlacement::OutputPlacement(Kind kind, std::string output_folder)
    : kind_(kind), output_folder_(std::move(output_folder)) {
  if (kind_ != Kind::kTree) return;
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
  return path.append(file.path, file.tree_start);
}

PreparedOutput OutputPlacement::Prepare(const ListedFile& file) const {
  if (!InTree(file)) return {PathFor(file), UniqueFd()};
  UniqueFd folder = OpenTreeFolder(tree_root_.get(), file.path, file.tree_start);
  // Through the folder just opened: its path cannot be swapped for a link meanwhile.
  std::string path = DescriptorPath(folder.get()) + "/" + FileNameOf(file.path);
  return {std::move(path), std::move(folder)};
}

}  // namespace quendry
