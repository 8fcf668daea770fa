#pragma once

#include <stdexcept>

namespace quendry {

// Thrown by Host::ChooseOpenFiles when the picked files do not fit the dialog's result.
class TooManyFilesSelected : public std::runtime_error {
 public:
  TooManyFilesSelected() : std::runtime_error("Too many files selected") {}
};

}  // namespace quendry
