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

  FileError(Stage stage, const std::string& message) : std::runtime_error(message), stage_(stage) {}

  // The failure an errno value stands for, described by the system.
  static FileError FromErrno(Stage stage, int error_number) {
    return FileError(stage, std::strerror(error_number));
  }

  Stage stage() const { return stage_; }

 private:
  Stage stage_;
};

}  // namespace quendry
