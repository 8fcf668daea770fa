#pragma once

#include "base/file_error.h"

namespace quendry {

// A file that is not read as text: it looks binary, or it is UTF-32 text. Nothing is
// written for it.
class TextRefused : public FileError {
 public:
  enum class Kind { kBinary, kUtf32 };

  explicit TextRefused(Kind kind)
      : FileError(Stage::kRead, kind == Kind::kBinary ? "Binary file: not processed"
                                                      : "UTF-32 text is not supported"),
        kind_(kind) {}

  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

}  // namespace quendry
