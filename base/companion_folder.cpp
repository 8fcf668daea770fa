/*
 * Picks the folder holding the companion files by probing two candidates in order. The
 * executable's folder is tried first, then the share/quendry folder beside its parent, and the
 * executable's folder is used when neither matches.
 */
#include "base/companion_folder.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace quendry {
namespace {

namespace fs = std::filesystem;

// Finding any one of these names marks a folder as the companion folder, so a partly filled folder
// still counts.
constexpr std::string_view kCompanionNames[] = {"x/o.cjs", "HAND-M.CUR", "drag.ico", "Samples"};

bool HoldsCompanionFiles(const fs::path& folder) {
  return std::ranges::any_of(kCompanionNames, [&folder](std::string_view name) {
    // A failed existence check, for example for lack of permission, counts as the name being
    // absent and never throws.
    std::error_code unreadable_counts_as_absent;
    return fs::exists(folder / name, unreadable_counts_as_absent);
  });
}

}  // namespace

std::string CompanionFolder(std::string_view executable_folder) {
  const fs::path own(executable_folder);
  if (HoldsCompanionFiles(own)) return std::string(executable_folder);
  // Lexical normalisation folds the "..": "/opt/q/bin" becomes "/opt/q/share/quendry" without
  // touching the file system.
  const fs::path installed = (own / ".." / "share" / "quendry").lexically_normal();
  return HoldsCompanionFiles(installed) ? installed.string() : std::string(executable_folder);
}

}  // namespace quendry
