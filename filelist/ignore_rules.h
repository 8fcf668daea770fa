#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "filelist/ignore_pattern.h"

namespace quendry {

// The rules of one git ignore file, relative to its folder. The last rule that matches
// decides. Rules are kept by kind, so a file of many literal names or "*.ext" rules costs
// a hash look-up or two per path, not a test of each rule.
class IgnoreRules {
 public:
  // The rules of an ignore file's text, one per line.
  static IgnoreRules Parse(std::string_view text);

  bool empty() const { return rules_.empty(); }
  // Whether some rule needs the path below the rules' folder, not only the name.
  bool NeedsPath() const { return needs_path_; }

  // For the entry `name` (a folder when is_folder) at `path` below the rules' folder:
  // true when the deciding rule ignores it, false when it re-includes it, none when no
  // rule matches. `path` may be empty when NeedsPath() is false.
  std::optional<bool> Decide(const char* name, std::string_view path, bool is_folder) const;

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>()(text);
    }
  };
  // Rule numbers under a key, in file order.
  using Index = std::unordered_map<std::string, std::vector<std::uint32_t>, Hash, std::equal_to<>>;

  void Add(IgnorePattern pattern);
  bool Matches(const IgnorePattern& rule, const char* name, std::string_view path,
               bool is_folder) const;
  // The last rule listed under `key` that matches, if later than `best`.
  void Consider(const Index& index, std::string_view key, const char* name, std::string_view path,
                bool is_folder, std::int64_t& best) const;

  std::vector<IgnorePattern> rules_;
  Index by_name_;       // literal names
  Index by_extension_;  // "*.EXT" rules (no other wildcard), by what follows the last "."
  std::vector<std::uint32_t> others_;
  bool needs_path_ = false;
};

}  // namespace quendry
