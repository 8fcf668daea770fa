/*
 * Keeps names in blocks of one arena and rebuilds each file's path on demand from its folder
 * chain. Store hands out a Name that packs the block number and offset, and Text turns it back
 * into a view. operator[] joins the file's name to the folder path that FolderPath builds, which
 * is cached for the last folder asked.
 */
#include "filelist/input_listing.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace quendry {
namespace {

// 1 MiB; a longer name gets a block of its own size.
constexpr std::size_t kBlockSize = std::size_t{1} << 20;

}  // namespace

InputListing::Name InputListing::Store(std::string_view text) {
  // A name that does not fit the rest of the block starts a new one, and the old block's tail
  // stays unused.
  if (blocks_.empty() || block_size_ - block_used_ < text.size()) {
    block_size_ = std::max(kBlockSize, text.size());
    // The bytes are left uninitialised; only stored ranges are ever read.
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(block_size_));
    block_used_ = 0;
  }
  // Block 2 at offset 100, for instance, gives position (2 << 32) | 100.
  const Name name{(std::uint64_t{blocks_.size() - 1} << 32) | block_used_,
                  static_cast<std::uint32_t>(text.size())};
  std::memcpy(blocks_.back().get() + block_used_, text.data(), text.size());
  block_used_ += text.size();
  return name;
}

std::string_view InputListing::Text(const Name& name) const {
  const char* block = blocks_[name.position >> 32].get();
  return {block + (name.position & UINT32_MAX), name.size};
}

void InputListing::AddGiven(std::string_view path) { files_.push_back({Store(path), kGiven}); }

InputListing::FolderNumber InputListing::AddRoot(std::string_view prefix) {
  folders_.push_back({kRoot, Store(prefix)});
  return static_cast<FolderNumber>(folders_.size() - 1);
}

InputListing::FolderNumber InputListing::AddFolder(FolderNumber parent, std::string_view name) {
  folders_.push_back({parent, Store(name)});
  return static_cast<FolderNumber>(folders_.size() - 1);
}

void InputListing::AddFile(FolderNumber folder, std::string_view name) {
  files_.push_back({Store(name), folder});
}

const std::string& InputListing::FolderPath(FolderNumber folder, std::size_t& tree_start) const {
  if (folder != cached_folder_) {
    std::vector<FolderNumber> chain;  // from the folder up to its root
    // The chain ends at the walk's root, whose parent is kRoot.
    for (FolderNumber at = folder; at != kRoot; at = folders_[at].parent) chain.push_back(at);
    cached_path_.clear();
    for (auto at = chain.rbegin(); at != chain.rend(); ++at) {
      cached_path_.append(Text(folders_[*at].name));
      // The root's name is its prefix, which already ends in "/", so no "/" is added after it and
      // the tree starts there: root "src/" with folders "a" and "b" gives "src/a/b/" and
      // tree_start 4.
      if (at == chain.rbegin()) {
        cached_tree_start_ = cached_path_.size();
      } else {
        cached_path_.push_back('/');
      }
    }
    cached_folder_ = folder;
  }
  tree_start = cached_tree_start_;
  return cached_path_;
}

ListedFile InputListing::operator[](std::size_t index) const {
  const File& file = files_[index];
  // A given path is returned whole, with tree_start 0.
  if (file.folder == kGiven) return {std::string(Text(file.name)), 0};
  ListedFile listed;
  // The cached folder path is copied, so files asked for in folder order build each folder path
  // only once.
  listed.path = FolderPath(file.folder, listed.tree_start);
  listed.path.append(Text(file.name));
  return listed;
}

}  // namespace quendry
