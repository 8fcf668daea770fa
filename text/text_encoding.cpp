/*
 * Resolves the run's encoding setting to a name and builds a TextEncoding from it, which picks one
 * code page for every file or, for "auto", chooses per file between UTF-8 and the user's legacy
 * code page.
 */
#include "text/text_encoding.h"

#include <strings.h>

#include <cstdlib>

#include "text/legacy_code_page.h"
#include "text/utf8.h"

namespace quendry {
namespace {

// The length check comes first because strncasecmp compares only name.size() bytes: "AUTO"
// matches, while "autox" and "au" do not.
bool IsAuto(std::string_view name) {
  return name.size() == kAutoEncoding.size() &&
         strncasecmp(name.data(), kAutoEncoding.data(), name.size()) == 0;
}

}  // namespace

std::string ResolveEncodingName(std::string_view requested) {
  std::string name(requested);
  if (name.empty()) {
    const char* variable = std::getenv("QUENDRY_ENCODING");
    // A variable set to an empty string counts as unset.
    name = (variable != nullptr && *variable != '\0') ? variable : std::string(kAutoEncoding);
  }
  // Called only for its throw on an unknown name; the code page it returns is not kept.
  if (!IsAuto(name)) CodePage::Named(name);
  return name;
}

TextEncoding::TextEncoding(std::string_view name) {
  if (IsAuto(name)) {
    legacy_ = &CodePage::Named(LegacyCodePageName(UserLocaleName()));
  } else {
    fixed_ = &CodePage::Named(name);
  }
}

const CodePage& TextEncoding::ForFile(std::string_view bytes) const {
  if (fixed_ != nullptr) return *fixed_;
  // The whole file is checked, so one bad byte anywhere selects the legacy code page; an empty
  // file counts as UTF-8.
  return IsValidUtf8(bytes.data(), bytes.data() + bytes.size()) ? CodePage::Utf8() : *legacy_;
}

}  // namespace quendry
