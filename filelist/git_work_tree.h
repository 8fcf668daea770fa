#pragma once

#include <optional>
#include <string>

namespace quendry {

// Where a git work tree's ignore rules come from besides its own ignore files.
struct GitWorkTree {
  std::string top;            // the work tree's folder, ending in "/"
  std::string info_exclude;   // the repository's info/exclude
  std::string excludes_file;  // core.excludesFile, or git's default for it; may be empty
};

// Whether git could find a repository from `folder`, upward from it when search_upward,
// else only there: the folder or one above it (its real path's) holds a ".git" or is a
// repository itself (holds "HEAD"). When not, no work tree holds it, and libgit2, whose
// start alone costs milliseconds (it reads the system's certificates), is left unstarted.
bool MayFindGitRepository(const std::string& folder, bool search_upward);

// The work tree that holds `folder`, looked for upward from it when search_upward, else
// only at `folder` itself. None when there is none, it is bare, or it cannot be opened
// (git's check of the repository's owner included).
std::optional<GitWorkTree> FindGitWorkTree(const std::string& folder, bool search_upward);

}  // namespace quendry
