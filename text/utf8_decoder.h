#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "text/icu_converter.h"

namespace quendry {

// Turns text in one encoding into UTF-8 piece by piece; a character may straddle two
// pieces. What cannot be decoded becomes U+FFFD, so that a terminal can show it.
class Utf8Decoder {
 public:
  // converter: an ICU converter name; empty for UTF-8, taken as it stands.
  explicit Utf8Decoder(const std::string& converter);

  // Appends the decoded text of the next piece; `last` ends the text.
  void Decode(const char* data, std::size_t size, bool last, std::string& out);

 private:
  IcuConverter converter_;  // null for UTF-8
  std::vector<char16_t> units_;
  char16_t waiting_high_ = 0;  // a high surrogate whose pair the next piece may bring
};

}  // namespace quendry
