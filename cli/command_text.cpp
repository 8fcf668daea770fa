/*
 * Builds a command line a shell would read back as the same words. The program name comes first,
 * and each argument follows after a space. An argument made only of plain characters is kept as it
 * is; any other is wrapped in single quotes.
 */
#include "cli/command_text.h"

#include <algorithm>
#include <cctype>

namespace quendry {
namespace {

bool IsPlain(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return std::isalnum(byte) != 0 ||
         std::string_view("_-./=:,+@%^").find(c) != std::string_view::npos;
}

std::string ShellWord(const std::string& arg) {
  // An empty argument fails the first test, so it becomes '' instead of vanishing. Each single
  // quote inside is closed, escaped and reopened: it's becomes 'it'\''s'.
  if (!arg.empty() && std::all_of(arg.begin(), arg.end(), IsPlain)) return arg;
  std::string word = "'";
  for (const char c : arg) {
    if (c == '\'') {
      word += "'\\''";
    } else {
      word.push_back(c);
    }
  }
  word.push_back('\'');
  return word;
}

}  // namespace

std::string CommandText(const std::string& program, const std::vector<std::string>& args) {
  std::string text = program;
  for (const std::string& arg : args) {
    text.push_back(' ');
    text += ShellWord(arg);
  }
  return text;
}

}  // namespace quendry
