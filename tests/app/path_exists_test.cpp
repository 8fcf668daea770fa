/*
 * Checks PathExists in a scratch folder under the system temp path. It must be true for a folder
 * and a file, and false for a missing name, a path below a file, a symlink whose target is absent,
 * and the empty string.
 */
#include "app/path_exists.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace quendry {
namespace {

TEST(PathExists, TrueForFilesAndFoldersFalseOtherwise) {
  const auto root = std::filesystem::temp_directory_path() / "quendry_path_exists_test";
  // A leftover from an earlier run is removed first, because create_symlink fails when the link
  // name already exists.
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "folder");
  std::ofstream(root / "file.xml") << "x";
  std::filesystem::create_symlink(root / "gone", root / "dangling");

  EXPECT_TRUE(PathExists((root / "folder").string()));
  EXPECT_TRUE(PathExists((root / "file.xml").string()));
  EXPECT_FALSE(PathExists((root / "missing.xml").string()));
  EXPECT_FALSE(PathExists((root / "file.xml" / "below").string()));
  EXPECT_FALSE(PathExists((root / "dangling").string()));
  EXPECT_FALSE(PathExists(""));
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace quendry
