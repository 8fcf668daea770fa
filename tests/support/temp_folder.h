#pragma once

#include <string>
#include <string_view>

namespace quendry {

// A fresh folder under the system's temporary folder for one test, removed with
// everything in it afterwards.
class TempFolder {
 public:
  TempFolder();
  // The same under another folder (on another file system, say).
  explicit TempFolder(const std::string& parent);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder itself, without a trailing "/".
  const std::string& root() const { return root_; }
  // The full path of a relative path inside the folder.
  std::string Path(std::string_view relative) const;

  // Each creates the folders above the given relative path and returns its full path.
  std::string Write(std::string_view relative, std::string_view bytes) const;
  std::string MakeFolder(std::string_view relative) const;
  std::string MakeLink(std::string_view relative, const std::string& target) const;

  // Names directly in the folder, for checking that no temporary file was left.
  int EntryCount() const;

 private:
  std::string root_;
};

// The whole content of a file, empty when it cannot be read.
std::string ReadBytes(const std::string& path);

}  // namespace quendry
