#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "fsio/temporary_file.h"

namespace quendry {

// Text made in pieces and passed on once whole: held in memory while small, in a
// temporary file beyond that, so memory stays bounded whatever its size.
class Spool {
 public:
  void Append(std::string_view text);
  bool empty() const { return held_.empty() && !spilled_; }
  // Passes the whole text to `sink`, then starts again empty.
  void MoveTo(const std::function<void(std::string_view)>& sink);
  void MoveTo(Spool& other);

 private:
  std::string held_;
  TemporaryFile file_;
  bool spilled_ = false;
};

}  // namespace quendry
