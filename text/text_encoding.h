#pragma once

#include <string>
#include <string_view>

#include "text/code_page.h"

namespace quendry {

inline constexpr std::string_view kAutoEncoding = "auto";

// The encoding setting of a run: the name asked for (a command-line option; empty when
// not given), else QUENDRY_ENCODING, else "auto". Throws std::invalid_argument naming
// an encoding that is neither "auto" nor UTF-8 nor a single-byte code page.
std::string ResolveEncodingName(std::string_view requested);

// How the files of a run are read: one code page for every file, or ("auto") UTF-8 for
// each file that is valid UTF-8 and the legacy code page of the user's language for any
// other.
class TextEncoding {
 public:
  // Throws std::invalid_argument for an unsupported name.
  explicit TextEncoding(std::string_view name);

  bool is_auto() const { return fixed_ == nullptr; }
  // The one code page, or (auto) the legacy code page for files that are not UTF-8.
  const CodePage& fallback() const { return fixed_ != nullptr ? *fixed_ : *legacy_; }

  // The code page of a whole file's bytes.
  const CodePage& ForFile(std::string_view bytes) const;

 private:
  const CodePage* fixed_ = nullptr;
  const CodePage* legacy_ = nullptr;
};

}  // namespace quendry
