/*
 * Turns an ignore file's text into rules and decides each entry by the last rule that matches it.
 * Add files each rule's number in one of three groups: literal names in by_name_, "*.EXT" name
 * rules in by_extension_, and all the rest in others_. Decide looks up the entry's name and its
 * extension, then scans others_ from the end. Each search stops at a rule number not above the
 * best found so far, so the highest-numbered match, the file's last, wins.
 */
#include "filelist/ignore_rules.h"

#include <fnmatch.h>

#include "text/byte_order_marks.h"

namespace quendry {
namespace {

// What follows the last "." of a name, or none.
std::optional<std::string_view> Extension(std::string_view name) {
  // For "archive.tar.gz" this gives "gz", for ".bashrc" it gives "bashrc", and for "name." an
  // empty extension.
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  return name.substr(dot + 1);
}

// The "EXT" of a "*.EXT" glob whose suffix holds no wildcard, or none.
std::optional<std::string_view> GlobExtension(const IgnorePattern& pattern) {
  const std::string_view glob = pattern.glob;
  if (!pattern.on_name || !glob.starts_with('*')) return std::nullopt;
  const std::string_view suffix = glob.substr(1);
  // A suffix such as ".[ch]" or ".c*" cannot serve as a look-up key.
  if (suffix.find_first_of("*?[\\") != std::string_view::npos) return std::nullopt;
  // The last dot decides, so "*.tar.gz" is filed under "gz", the same key Decide takes from a name
  // such as "x.tar.gz"; Matches then still checks the whole glob.
  return Extension(suffix);
}

}  // namespace

IgnoreRules IgnoreRules::Parse(std::string_view text) {
  IgnoreRules rules;
  // Otherwise a UTF-8 byte order mark would become part of the first rule.
  if (text.starts_with(kUtf8Mark)) text.remove_prefix(kUtf8Mark.size());
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Files written on Windows end their lines with CR LF.
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (std::optional<IgnorePattern> pattern = ParseIgnoreLine(line)) {
      rules.Add(std::move(*pattern));
    }
    // The last line need not end in a newline.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return rules;
}

void IgnoreRules::Add(IgnorePattern pattern) {
  // Numbers follow file order, so a higher number is a later rule, which Consider and Decide rely
  // on.
  const auto number = static_cast<std::uint32_t>(rules_.size());
  if (pattern.on_name && pattern.literal) {
    by_name_[pattern.glob].push_back(number);
  } else if (const std::optional<std::string_view> extension = GlobExtension(pattern)) {
    by_extension_[std::string(*extension)].push_back(number);
  } else {
    others_.push_back(number);
    // Only a rule in others_ can need the path, because both indexes take name rules alone.
    needs_path_ = needs_path_ || !pattern.on_name;
  }
  rules_.push_back(std::move(pattern));
}

bool IgnoreRules::Matches(const IgnorePattern& rule, const char* name, std::string_view path,
                          bool is_folder) const {
  if (rule.folders_only && !is_folder) return false;
  if (rule.on_name) {
    // The C string is compared as text with the rule's std::string.
    if (rule.literal) return name == rule.glob;
    return fnmatch(rule.glob.c_str(), name, 0) == 0;
  }
  // A path rule is tested on the path below the rules' folder: "/build/out" was stored as
  // "build/out".
  if (rule.literal) return path == rule.glob;
  return MatchesIgnoreGlob(rule.glob, path);
}

void IgnoreRules::Consider(const Index& index, std::string_view key, const char* name,
                           std::string_view path, bool is_folder, std::int64_t& best) const {
  const auto found = index.find(key);
  if (found == index.end()) return;
  // Newest rules come first, so once a number is at or below best no later match can be found
  // here.
  for (auto number = found->second.rbegin(); number != found->second.rend(); ++number) {
    if (static_cast<std::int64_t>(*number) <= best) return;
    if (Matches(rules_[*number], name, path, is_folder)) {
      best = *number;
      return;
    }
  }
}

std::optional<bool> IgnoreRules::Decide(const char* name, std::string_view path,
                                        bool is_folder) const {
  // -1 means no rule matched yet; every rule number lies above it.
  std::int64_t best = -1;
  Consider(by_name_, name, name, path, is_folder, best);
  // A name without "." cannot end with the ".EXT" suffix of any indexed rule.
  if (const std::optional<std::string_view> extension = Extension(name)) {
    Consider(by_extension_, *extension, name, path, is_folder, best);
  }
  // others_ is scanned only above best, so an indexed rule that matched late cuts this scan short.
  for (auto number = others_.rbegin(); number != others_.rend(); ++number) {
    if (static_cast<std::int64_t>(*number) <= best) break;
    if (Matches(rules_[*number], name, path, is_folder)) {
      best = *number;
      break;
    }
  }
  if (best < 0) return std::nullopt;
  // A negated rule re-includes what it matches, so it decides false.
  return !rules_[static_cast<std::size_t>(best)].negated;
}

}  // namespace quendry
