#pragma once

#include <string>

namespace quendry {

// A tree far deeper than a path can name: a chain of folders "d", with "x\n" in
// level10.txt and in the file at the last level, and links back up at levels near the top.
class DeepTree {
 public:
  DeepTree(const std::string& root, int levels);
  ~DeepTree() { Remove(root_); }
  DeepTree(const DeepTree&) = delete;
  DeepTree& operator=(const DeepTree&) = delete;

  // A chain of "d" folders too deep for removal by path: lifts each level up to the root
  // and removes the one above it, so every call names a short path.
  static void Remove(const std::string& root);

 private:
  std::string root_;
};

// The content of a file at any depth below root, read from open folders.
std::string ReadDeep(const std::string& path);

// The path of `name` at `level` of a DeepTree at root.
std::string DeepPath(const std::string& root, int level, const std::string& name);

}  // namespace quendry
