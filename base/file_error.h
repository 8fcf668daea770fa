#pragma once

#include <cstring>
#include <stdexcept>
#include <string>

namespace quendry {

// A failure of one file's read or write; what() is the system's description of it
// (for example "No such file or directory").
class FileError : public std::runtime_error {
 public:
  enum class Stage { kRead, kWrite };

  // error_number: the errno value behind the failure, or 0 when the system gave none.
  FileError(Stage stage, const std::string& message, int error_number = 0)
      : std::runtime_error(message), stage_(stage), error_number_(error_number) {}

  // The failure an errno value stands for, described by the system.
  static FileError FromErrno(Stage stage, int error_number) {
    return FileError(stage, std::strerror(error_number), error_number);
  }

  Stage stage() const { return stage_; }
  int error_number() const { return error_number_; }

 private:
  Stage stage_;
  int error_number_;
};

}  // namespace quendry
