/*
 * Applies one line operation to a whole line array and builds a new array of the kept or rewritten
 * lines. The condition becomes a single Needle in the file's code page, reused for every line.
 */
#include "engine/apply_operation.h"

#include "engine/operation.h"

namespace quendry {
namespace {

bool Contains(std::string_view line, const Needle& needle) {
  // Find gives a hit with a null begin when the needle does not occur in the range.
  return needle.Find(line.data(), line.data() + line.size()).begin != nullptr;
}

// The line's text outside the non-overlapping occurrences of the needle, or inside them,
// left to right.
std::string JoinedParts(std::string_view line, const Needle& needle, bool occurrences) {
  std::string result;
  const char* p = line.data();
  const char* end = p + line.size();
  // Each search resumes at the previous hit's end, so no two hits overlap.
  for (Needle::Hit hit = needle.Find(p, end); hit.begin != nullptr; hit = needle.Find(p, end)) {
    result.append(occurrences ? hit.begin : p, occurrences ? hit.end : hit.begin);
    p = hit.end;
  }
  // Removing text keeps the tail after the last hit; keeping text drops it.
  if (!occurrences) result.append(p, end);
  return result;
}

}  // namespace

std::string RemoveCharactersExcept(std::string_view line, const Needle& condition) {
  return JoinedParts(line, condition, true);
}

std::vector<std::string> ApplyOperation(Operation operation, const std::vector<std::string>& lines,
                                        std::string_view condition, std::int16_t n,
                                        const CodePage& code_page, YieldHook& yield) {
  const Needle needle(condition, code_page);
  std::vector<std::string> kept;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (UsesConditionText(operation)) yield.Yield();
    switch (operation) {
      case Operation::kRemoveLinesContaining:
        // An empty line is kept here without a search, while removing lines not containing the
        // condition drops every empty line.
        if (line.empty() || !Contains(line, needle)) kept.push_back(line);
        break;
      case Operation::kRemoveLinesNotContaining:
        if (!line.empty() && Contains(line, needle)) kept.push_back(line);
        break;
      case Operation::kRemoveText:
        kept.push_back(JoinedParts(line, needle, false));
        break;
      case Operation::kKeepText:
        if (!line.empty() && Contains(line, needle)) {
          kept.push_back(RemoveCharactersExcept(line, needle));
        }
        break;
      case Operation::kRemoveLineNumber:
        // n counts from 1. For example, n = 3 drops lines[2] only, while n below 1 or past the
        // last line keeps every line.
        if (n < 1 || i + 1 != static_cast<std::size_t>(n)) kept.push_back(line);
        break;
      case Operation::kRemoveBlankLines:
        if (!line.empty()) kept.push_back(line);
        break;
    }
  }
  return kept;
}

}  // namespace quendry
