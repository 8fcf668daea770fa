/*
 * Reads the whole --text-from file into memory and splits it into lines at LF, dropping a CR that
 * stands before an LF. Empty lines are skipped. Each remaining line is converted from the given
 * charset to UTF-8. A failure to open or read the file becomes a UsageError naming the option and
 * the quoted path. A line that cannot be converted also names its line number.
 */
#include "cli/condition_list.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "cli/usage_error.h"
#include "fsio/unique_fd.h"
#include "text/locale_text.h"
#include "text/message_name.h"

namespace quendry {
namespace {

[[noreturn]] void ThrowUnusable(const std::string& path, const std::string& reason) {
  throw UsageError("--text-from: " + QuotedMessageName(path) + ": " + reason);
}

std::string ReadWhole(const std::string& path) {
  const UniqueFd file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) ThrowUnusable(path, std::strerror(errno));
  std::string bytes;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = read(file.get(), buffer, sizeof buffer);
    // A read cut short by a signal is tried again rather than reported as a failure.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ThrowUnusable(path, std::strerror(errno));
    if (got == 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace

std::vector<std::string> ReadConditionList(const std::string& path,
                                           const std::string& locale_charset) {
  const std::string bytes = ReadWhole(path);
  std::vector<std::string> conditions;
  std::size_t line_number = 0;
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    // Empty lines are counted too, so a reported number matches the line's place in the file.
    ++line_number;
    std::string_view line(bytes.data() + at, end - at);
    // The CR is dropped only when an LF follows it, so a last line without LF keeps its CR:
    // "a\r\nb\r" gives "a" and "b\r".
    if (end < bytes.size() && line.ends_with('\r')) line.remove_suffix(1);
    at = end + 1;
    if (line.empty()) continue;
    try {
      conditions.push_back(LocaleTextToUtf8(line, locale_charset));
    } catch (const std::invalid_argument& error) {
      ThrowUnusable(path, "line " + std::to_string(line_number) + ": " + error.what());
    }
  }
  return conditions;
}

}  // namespace quendry
