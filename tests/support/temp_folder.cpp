/*
 * Creates a uniquely named folder with mkdtemp and removes it with all its content on destruction.
 * The helpers write files, folders and symbolic links at paths relative to it, creating their
 * parent folders first. ReadBytes reads a file back whole.
 */
#include "tests/support/temp_folder.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace quendry {

namespace fs = std::filesystem;

TempFolder::TempFolder() : TempFolder(fs::temp_directory_path().string()) {}

TempFolder::TempFolder(const std::string& parent) {
  // mkdtemp rewrites the trailing XXXXXX in place, so it gets a writable buffer and root_ takes
  // the changed name.
  std::string name = (fs::path(parent) / "quendry-test-XXXXXX").string();
  if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = name;
}

TempFolder::~TempFolder() {
  // Give back the owner's rights a test may have taken away, then remove everything.
  std::error_code ignored;
  // Errors go to ignored so that the destructor never throws. Rights are added when a folder is
  // reached, before increment descends into it, so a folder a test made unreadable can still be
  // walked and removed.
  for (auto it = fs::recursive_directory_iterator(root_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // Links are skipped so that permissions never follow one to a folder outside root_.
    if (!it->is_symlink() && it->is_directory(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  fs::remove_all(root_, ignored);
}

std::string TempFolder::Path(std::string_view relative) const {
  return root_ + "/" + std::string(relative);
}

std::string TempFolder::Write(std::string_view relative, std::string_view bytes) const {
  const std::string path = Path(relative);
  fs::create_directories(fs::path(path).parent_path());
  // The temporary stream closes at the end of this statement, so the bytes are flushed before the
  // path is returned.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

std::string TempFolder::MakeFolder(std::string_view relative) const {
  const std::string path = Path(relative);
  fs::create_directories(path);
  return path;
}

std::string TempFolder::MakeLink(std::string_view relative, const std::string& target) const {
  const std::string path = Path(relative);
  fs::create_directories(fs::path(path).parent_path());
  fs::create_symlink(target, path);
  return path;
}

int TempFolder::EntryCount() const {
  // Counts only the names directly under root_, not those in subfolders.
  return static_cast<int>(std::distance(fs::directory_iterator(root_), fs::directory_iterator()));
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace quendry
