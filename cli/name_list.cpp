/*
 * Reads a --files-from list from standard input or from an opened path, 64 KiB at a time,
 * splitting it at the chosen separator. A name can span two reads: its first part stays in `name`
 * until its separator arrives. A read failure and a NUL byte inside a name of an LF list become
 * UsageErrors naming the source.
 */
#include "cli/name_list.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "base/file_error.h"
#include "cli/usage_error.h"
#include "fsio/descriptor_stream.h"
#include "fsio/unique_fd.h"
#include "text/message_name.h"

namespace quendry {
namespace {

constexpr std::size_t kReadBytes = 64 * 1024;

[[noreturn]] void ThrowUnreadable(const std::string& source, const std::string& reason) {
  throw UsageError("--files-from: " + QuotedMessageName(source) + ": " + reason);
}

std::vector<std::string> ReadNames(ByteSource& list, char separator, const std::string& source) {
  std::vector<std::string> names;
  std::string name;
  const auto end_name = [&] {
    // With NUL as separator, a NUL always ends a name, so only LF lists need this test.
    if (separator != '\0' && name.find('\0') != std::string::npos) {
      ThrowUnreadable(source, "a name holds a NUL byte; use -0 for a list of names ended by NUL");
    }
    // Empty names, from separators in a row or one at the start, are dropped: "a\n\nb\n" gives "a"
    // and "b".
    if (!name.empty()) names.push_back(std::move(name));
    name.clear();
  };
  const auto buffer = std::make_unique_for_overwrite<char[]>(kReadBytes);
  for (;;) {
    std::size_t got = 0;
    try {
      got = list.Read(buffer.get(), kReadBytes);
    } catch (const FileError& failure) {
      // A FileError from the read becomes a UsageError naming the list.
      ThrowUnreadable(source, failure.what());
    }
    if (got == 0) break;
    for (std::size_t at = 0; at < got;) {
      const char* const start = buffer.get() + at;
      // Finds the next separator in what is left of this read.
      const auto* end = static_cast<const char*>(std::memchr(start, separator, got - at));
      if (end == nullptr) {
        name.append(start, got - at);
        break;
      }
      name.append(start, end);
      end_name();
      // Moves past the separator just used.
      at = static_cast<std::size_t>(end - buffer.get()) + 1;
    }
  }
  // A last name with no separator after it is ended here.
  end_name();
  return names;
}

}  // namespace

std::vector<std::string> ReadNameList(const std::string& source, ByteSource& standard_input,
                                      char separator, std::stop_token stop) {
  // "-" reads through the given standard_input; `stop` is not passed there.
  if (source == "-") return ReadNames(standard_input, separator, source);
  // A pipe (a process substitution) as much as a file: read as its bytes arrive.
  const UniqueFd file(open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) ThrowUnreadable(source, std::strerror(errno));
  // Unlike standard input, this reader gets the stop token.
  DescriptorStream list(file.get(), std::move(stop));
  // A folder opens, and fails only once read.
  return ReadNames(list, separator, source);
}

}  // namespace quendry
