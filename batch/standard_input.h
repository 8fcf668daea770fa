#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "fsio/byte_source.h"
#include "fsio/input_file.h"
#include "fsio/temporary_file.h"

namespace quendry {

// The input path that stands for standard input.
inline constexpr std::string_view kStandardInput = "-";

// Where the input "-" is read from: a copy made beforehand, or, when it is the first entry
// of a run to standard output, the stream itself, its result passed on to `out` as it comes.
struct StandardInput {
  const TemporaryFile* copy = nullptr;
  ByteSource* stream = nullptr;
  std::ostream* out = nullptr;

  // The input at `path`, "-" read from the copy.
  InputFile Open(const std::string& path) const {
    return path == kStandardInput && copy != nullptr ? InputFile(copy->Reopen()) : InputFile(path);
  }
};

}  // namespace quendry
