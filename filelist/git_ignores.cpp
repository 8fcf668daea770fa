/*
 * Builds chains of git ignore rules, with the innermost folder's rules at the head, and walks them
 * to decide an entry. ForRoot stacks the user's excludes file, then info/exclude, then the
 * .gitignore of each folder from the work tree's top down to the root's parent. ForFolder lays
 * each walked folder's .gitignore over its parent's chain, and a nested ".git" starts a new chain.
 * IsIgnored asks the levels from the head outward, and the first one that answers decides. Levels
 * are shared through shared_ptr, so sibling folders reuse their parent's chain.
 */
#include "filelist/git_ignores.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <utility>

#include "filelist/git_work_tree.h"
#include "fsio/unique_fd.h"

namespace quendry {
namespace {

constexpr const char* kIgnoreFileName = ".gitignore";

// The rules of an ignore file; none when it is missing, unreadable or not a regular file.
IgnoreRules ReadRules(int folder, const char* name, int extra_flags) {
  // O_NONBLOCK keeps open from waiting on a FIFO; the fstat check then turns away anything but a
  // regular file.
  const UniqueFd file(openat(folder, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | extra_flags));
  struct stat status {};
  if (!file.valid() || fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return {};
  std::string text;
  char buffer[65536];
  // Reads until read returns 0; a read error discards the whole file's rules.
  for (ssize_t got; (got = read(file.get(), buffer, sizeof buffer)) != 0;) {
    if (got < 0) return {};
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return IgnoreRules::Parse(text);
}

IgnoreChain Level(IgnoreChain next, IgnoreRules rules, std::string above, std::size_t walk_start) {
  return std::make_shared<const IgnoreLevel>(
      IgnoreLevel{std::move(next), std::move(rules), std::move(above), walk_start});
}

IgnoreChain Over(IgnoreChain next, IgnoreRules rules, std::string above, std::size_t walk_start) {
  // Empty rule sets add no level, so a walk through the chain skips nothing useless; Level always
  // adds one.
  if (rules.empty()) return next;
  return Level(std::move(next), std::move(rules), std::move(above), walk_start);
}

// The user's excludes file under the repository's info/exclude, for paths below the top.
// Never empty: a chain at all says the folder is in a work tree.
IgnoreChain WorkTreeRules(const GitWorkTree& tree, const std::string& above,
                          std::size_t walk_start) {
  IgnoreChain chain =
      Level(nullptr, ReadRules(AT_FDCWD, tree.excludes_file.c_str(), 0), above, walk_start);
  // info/exclude goes over the excludes file, so its decisions win when both match.
  return Over(std::move(chain), ReadRules(AT_FDCWD, tree.info_exclude.c_str(), 0), above,
              walk_start);
}

std::optional<std::string> RealFolder(const std::string& path) {
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return std::nullopt;
  std::string folder = resolved;
  std::free(resolved);
  // The trailing slash lets ForRoot's prefix test respect folder boundaries: "/a/b/" prefixes
  // "/a/b/c/" but not "/a/bc/".
  if (!folder.ends_with('/')) folder += '/';
  return folder;
}

}  // namespace

bool IsIgnored(const IgnoreLevel* chain, const std::string& path, std::size_t name_start,
               bool is_folder) {
  const char* name = path.c_str() + name_start;
  // Kept outside the loop so that each level needing a joined path reuses one buffer.
  std::string joined;
  for (const IgnoreLevel* level = chain; level != nullptr; level = level->next.get()) {
    std::string_view below;
    // The path is built only for rules that ask for it. With walk_start 2, "x/f.txt" gives
    // "f.txt", and for a level whose above is "a/b/" it gives "a/b/f.txt".
    if (level->rules.NeedsPath()) {
      below = std::string_view(path).substr(level->walk_start);
      if (!level->above.empty()) {
        joined = level->above;
        joined += below;
        below = joined;
      }
    }
    // No answer means no rule of this level matched, so the decision passes to the rules further
    // out.
    if (const std::optional<bool> ignored = level->rules.Decide(name, below, is_folder)) {
      return *ignored;
    }
  }
  return false;
}

IgnoreChain GitIgnores::ForRoot(const std::string& root, const std::string& root_prefix) {
  const std::optional<GitWorkTree> tree = FindGitWorkTree(root, true);
  if (!tree) return nullptr;
  const std::optional<std::string> real_root = RealFolder(root);
  const std::optional<std::string> real_top = RealFolder(tree->top);
  if (!real_root || !real_top || !real_root->starts_with(*real_top)) return nullptr;
  // From the top down to the root: "" at the top, else "a/b/".
  const std::string below_top = real_root->substr(real_top->size());
  // Inside the repository's own folder no rule applies.
  if (below_top.starts_with(".git/")) return nullptr;
  // Work tree rules are relative to the top, so entries are seen through the whole path below it.
  IgnoreChain chain = WorkTreeRules(*tree, below_top, root_prefix.size());
  // The ignore files of the folders from the top down to the root's parent.
  std::size_t start = 0;
  for (std::size_t slash = below_top.find('/'); slash != std::string::npos;
       start = slash + 1, slash = below_top.find('/', start)) {
    // For below_top "a/b/" this visits the top folder, with above "a/b/", then "a/", with above
    // "b/"; the root's own file comes from ForFolder.
    const std::string folder = *real_top + below_top.substr(0, start);
    const std::string ignore_file = folder + kIgnoreFileName;
    // With O_NOFOLLOW, a .gitignore that is a symbolic link fails to open and adds no rule.
    chain = Over(std::move(chain), ReadRules(AT_FDCWD, ignore_file.c_str(), O_NOFOLLOW),
                 below_top.substr(start), root_prefix.size());
  }
  return chain;
}

IgnoreChain GitIgnores::ForFolder(IgnoreChain parent, int fd, const std::string& prefix,
                                  bool is_root) {
  struct stat status {};
  // A ".git" entry, not followed, drops the parent's chain. If no work tree opens there, the chain
  // becomes null and nothing below it is ignored.
  if (!is_root && fstatat(fd, ".git", &status, AT_SYMLINK_NOFOLLOW) == 0) {
    const std::optional<GitWorkTree> tree = FindGitWorkTree(prefix, false);
    parent = tree ? WorkTreeRules(*tree, "", prefix.size()) : nullptr;
  }
  // Outside any work tree no .gitignore is read at all.
  if (!parent) return nullptr;
  return Over(std::move(parent), ReadRules(fd, kIgnoreFileName, O_NOFOLLOW), "", prefix.size());
}

}  // namespace quendry
