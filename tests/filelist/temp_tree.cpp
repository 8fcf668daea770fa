/*
 * Makes a uniquely named folder under the system's temporary folder, and on destruction gives back
 * owner rights and deletes it; the helpers create folders, files and symlinks at root-relative
 * paths, making any missing parent folders first.
 */
#include "tests/filelist/temp_tree.h"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>
#include <system_error>

namespace quendry::testing {

TempTree::TempTree() {
  std::string name = (std::filesystem::temp_directory_path() / "quendry-test-XXXXXX").string();
  // mkdtemp fills in the trailing X characters of the writable buffer in place, so the rewritten
  // name is what becomes the root.
  if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = name;
}

TempTree::~TempTree() {
  // Give back the owner's rights a test may have taken away, then remove everything.
  std::error_code ignored;
  for (auto it = std::filesystem::recursive_directory_iterator(root_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // Links are passed over so nothing outside the tree is changed; each real folder gets owner
    // rights back so remove_all can enter and empty it.
    if (!it->is_symlink() && it->is_directory(ignored)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
  }
  std::filesystem::remove_all(root_, ignored);
}

void TempTree::MakeFolder(const std::string& relative) const {
  std::filesystem::create_directories(Path(relative));
}

void TempTree::MakeFile(const std::string& relative, const std::string& content) const {
  const std::filesystem::path path = Path(relative);
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

void TempTree::MakeLink(const std::string& relative, const std::string& target) const {
  const std::filesystem::path path = Path(relative);
  std::filesystem::create_directories(path.parent_path());
  std::filesystem::create_symlink(target, path);
}

}  // namespace quendry::testing
