// Prints the companion folder that a program with this executable's place would use.
#include <filesystem>
#include <iostream>

#include "base/companion_folder.h"

int main() {
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe");
  std::cout << quendry::CompanionFolder(executable.parent_path().string()) << '\n';
  return 0;
}
