#pragma once

#include <system_error>

namespace quendry {

// Throws the failure named by an errno value; what() is the system's description of it.
[[noreturn]] inline void ThrowSystemError(int error_number) {
  throw std::system_error(error_number, std::generic_category());
}

}  // namespace quendry
