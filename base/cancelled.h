#pragma once

#include <exception>

namespace quendry {

// Thrown at a yield point once the window has been closed: long work stops there, cleans
// up like after any failure, and is never reported as a failure of a step.
class Cancelled : public std::exception {
 public:
  const char* what() const noexcept override { return "Cancelled"; }
};

}  // namespace quendry
