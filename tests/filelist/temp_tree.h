#pragma once

#include <filesystem>
#include <string>

namespace quendry::testing {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempTree {
 public:
  TempTree();
  ~TempTree();
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  // The tree's own folder, without a trailing "/".
  const std::string& root() const { return root_; }
  std::string Path(const std::string& relative) const { return root_ + "/" + relative; }

  // Each creates what it needs above the given relative path.
  void MakeFolder(const std::string& relative) const;
  void MakeFile(const std::string& relative, const std::string& content = "x") const;
  void MakeLink(const std::string& relative, const std::string& target) const;

 private:
  std::string root_;
};

}  // namespace quendry::testing
