#include "cli/name_list.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "cli/message_name.h"
#include "cli/usage_error.h"

namespace quendry {
namespace {

[[noreturn]] void ThrowUnreadable(const std::string& source, int error_number) {
  throw UsageError("--files-from: " + QuotedMessageName(source) + ": " +
                   std::strerror(error_number));
}

}  // namespace

std::vector<std::string> ReadNames(std::istream& list, char separator) {
  std::vector<std::string> names;
  for (std::string name; std::getline(list, name, separator);) {
    if (!name.empty()) names.push_back(std::move(name));
  }
  return names;
}

std::vector<std::string> ReadNameList(const std::string& source, std::istream& standard_input,
                                      char separator) {
  if (source == "-") {
    std::vector<std::string> names = ReadNames(standard_input, separator);
    if (standard_input.bad()) ThrowUnreadable(source, EIO);
    return names;
  }
  std::ifstream file(source, std::ios::binary);
  if (!file) ThrowUnreadable(source, errno);
  std::vector<std::string> names = ReadNames(file, separator);
  // A folder opens, and fails only once read.
  if (file.bad()) ThrowUnreadable(source, errno == 0 ? EIO : errno);
  return names;
}

}  // namespace quendry
