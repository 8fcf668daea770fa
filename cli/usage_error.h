#pragma once

#include <stdexcept>
#include <string>

namespace quendry {

// A command line that cannot be run as given; what() is the message shown to the user.
// The program then ends with exit status 2 before any file is touched.
class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace quendry
