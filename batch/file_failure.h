#pragma once

#include <exception>
#include <optional>
#include <string>

#include "engine/text_refused.h"

namespace quendry {

// The text of a failure for want of memory; short enough to need no allocation.
inline constexpr char kOutOfMemory[] = "out of memory";

// What a file's failed processing tells its report, whichever front end shows it.
struct FileFailure {
  enum class Stage { kRead, kOperate, kWrite };

  Stage stage = Stage::kOperate;
  bool about_output = false;  // the output file failed; else the entry's input did
  std::string text;           // plain, never empty
  int error_number = 0;       // the errno value behind it, or 0
  // The input is not read as text (it looks binary, or it is UTF-32).
  std::optional<TextRefused::Kind> not_text;
};

// Describes what one file's processing threw. output_name is the output as the report
// names it (a refused target is named so). Not for Cancelled, which is no failure.
FileFailure DescribeFileFailure(std::exception_ptr failure, const std::string& output_name);

}  // namespace quendry
