/*
 * Locates the git work tree of a folder with libgit2 and reports its top folder, the info/exclude
 * path under the common directory, and the user's excludes file. A cheap filesystem probe for
 * ".git" or "HEAD" runs first, so libgit2 opens a folder only when a repository may be found
 * there.
 */
#include "filelist/git_work_tree.h"

#include <git2.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace quendry {
namespace {

void StartLibgit2() {
  // The function-local static runs git_libgit2_init only on the first call, even with concurrent
  // callers.
  static const int started = git_libgit2_init();
  (void)started;
}

struct RepositoryFree {
  void operator()(git_repository* repository) const { git_repository_free(repository); }
};
struct ConfigFree {
  void operator()(git_config* config) const { git_config_free(config); }
};

std::string WithSlash(std::string folder) {
  if (!folder.ends_with('/')) folder += '/';
  return folder;
}

// git's default when core.excludesFile is not set.
std::string DefaultExcludesFile() {
  // With XDG_CONFIG_HOME "/cfg" this gives "/cfg/git/ignore"; when neither variable is set and
  // non-empty the result is "".
  const char* config_home = std::getenv("XDG_CONFIG_HOME");
  if (config_home != nullptr && *config_home != '\0') {
    return WithSlash(config_home) + "git/ignore";
  }
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return "";
  return WithSlash(home) + ".config/git/ignore";
}

std::string ExcludesFile(git_repository* repository) {
  git_config* snapshot = nullptr;
  // A snapshot reads the configuration once; if it cannot be taken, the default path is used.
  if (git_repository_config_snapshot(&snapshot, repository) != 0) return DefaultExcludesFile();
  const std::unique_ptr<git_config, ConfigFree> config(snapshot);
  git_buf path = GIT_BUF_INIT;
  if (git_config_get_path(&path, config.get(), "core.excludesFile") != 0) {
    return DefaultExcludesFile();
  }
  // The path is copied before git_buf_dispose frees its buffer.
  std::string excludes_file = path.ptr;
  git_buf_dispose(&path);
  return excludes_file;
}

}  // namespace

bool MayFindGitRepository(const std::string& folder, bool search_upward) {
  char* resolved = realpath(folder.c_str(), nullptr);
  // A folder that cannot be resolved is left for libgit2 to judge.
  if (resolved == nullptr) return true;
  std::string at = resolved;
  std::free(resolved);
  for (;;) {
    const std::string slashed = WithSlash(at);
    // A "HEAD" entry catches a folder that is itself a repository rather than one holding ".git".
    if (access((slashed + ".git").c_str(), F_OK) == 0 ||
        access((slashed + "HEAD").c_str(), F_OK) == 0) {
      return true;
    }
    if (!search_upward || at == "/") return false;
    // Climbs one folder at a time: "/a/b" becomes "/a", and "/a", whose last slash is at 0,
    // becomes "/" through the max with 1.
    at.resize(std::max<std::size_t>(at.rfind('/'), 1));
  }
}

std::optional<GitWorkTree> FindGitWorkTree(const std::string& folder, bool search_upward) {
  if (!MayFindGitRepository(folder, search_upward)) return std::nullopt;
  StartLibgit2();
  git_repository* opened = nullptr;
  const unsigned int flags = search_upward ? 0 : GIT_REPOSITORY_OPEN_NO_SEARCH;
  if (git_repository_open_ext(&opened, folder.c_str(), flags, nullptr) != 0) return std::nullopt;
  const std::unique_ptr<git_repository, RepositoryFree> repository(opened);
  const char* work_dir = git_repository_workdir(repository.get());
  // A bare repository has no work directory, so it gives no work tree.
  if (work_dir == nullptr) return std::nullopt;
  // The common directory puts info/exclude where every linked work tree of the repository shares
  // it.
  return GitWorkTree{WithSlash(work_dir),
                     WithSlash(git_repository_commondir(repository.get())) + "info/exclude",
                     ExcludesFile(repository.get())};
}

}  // namespace quendry
