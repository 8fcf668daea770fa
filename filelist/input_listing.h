#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quendry {

// One input file, and where its path below the folder argument that found it starts.
struct ListedFile {
  std::string path;
  std::size_t tree_start = 0;  // 0: given as it is, not found in a folder

  bool in_tree() const { return tree_start > 0; }
};

// The input files of a command-line run, kept compactly: each folder of a walk once (its parent and
// name), each file as its folder and name, the names in one arena. A million files in
// one folder take about their names' bytes and 16 more each.
class InputListing {
 public:
  using FolderNumber = std::uint32_t;

  // A path given as it is.
  void AddGiven(std::string_view path);
  // The folder a walk starts at, as its files' paths start ("dir/").
  FolderNumber AddRoot(std::string_view prefix);
  // A folder found in `parent`.
  FolderNumber AddFolder(FolderNumber parent, std::string_view name);
  // A file found in `folder`.
  void AddFile(FolderNumber folder, std::string_view name);

  std::size_t size() const { return files_.size(); }
  bool empty() const { return files_.empty(); }

  // The file at `index`, its path built afresh. Not for several threads at once.
  ListedFile operator[](std::size_t index) const;

 private:
  static constexpr FolderNumber kGiven = UINT32_MAX;
  static constexpr FolderNumber kRoot = UINT32_MAX;

  struct Name {
    std::uint64_t position;  // block number in the high half, offset in the low half
    std::uint32_t size;
  };
  struct Folder {
    FolderNumber parent;  // kRoot for a walk's root
    Name name;
  };
  struct File {
    Name name;
    FolderNumber folder;  // kGiven for a path given as it is
  };

  Name Store(std::string_view text);
  std::string_view Text(const Name& name) const;
  // The folder's path, ending in "/", and where its tree starts.
  const std::string& FolderPath(FolderNumber folder, std::size_t& tree_start) const;

  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t block_used_ = 0;  // in the last block
  std::size_t block_size_ = 0;  // of the last block
  std::deque<Folder> folders_;
  std::deque<File> files_;
  // The last folder path built: files of one folder follow each other.
  mutable FolderNumber cached_folder_ = kGiven;
  mutable std::string cached_path_;
  mutable std::size_t cached_tree_start_ = 0;
};

}  // namespace quendry
