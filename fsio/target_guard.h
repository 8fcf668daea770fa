#pragma once

#include <sys/stat.h>

#include <string>

namespace quendry {

// Told about an output file as a result is put in place, so a run can keep a result from
// replacing what it must not.
class TargetGuard {
 public:
  virtual ~TargetGuard() = default;
  // Just before the result replaces the existing file `target` (a link followed); throws
  // FileError (write stage) to refuse it, and nothing is then written. A result that
  // makes a new file replaces nothing and is not asked about.
  virtual void BeforeReplacing(const std::string& output_path, const struct stat& target) = 0;
  // Just after the result was put in place.
  virtual void AfterCommit(const std::string& output_path) = 0;
};

}  // namespace quendry
