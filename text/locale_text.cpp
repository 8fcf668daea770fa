#include "text/locale_text.h"

#include <langinfo.h>
#include <unicode/unistr.h>

#include <stdexcept>

#include "text/icu_converter.h"
#include "text/legacy_code_page.h"
#include "text/utf8.h"

namespace quendry {
namespace {

bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

bool IsAsciiCharset(const std::string& charset) {
  UErrorCode status = U_ZERO_ERROR;
  const char* canonical = ucnv_getCanonicalName(charset.c_str(), "IANA", &status);
  return U_SUCCESS(status) && canonical != nullptr && ucnv_compareNames(canonical, "US-ASCII") == 0;
}

}  // namespace

std::string LocaleCharset() { return nl_langinfo(CODESET); }

std::string LocaleTextToUtf8(std::string_view text, const std::string& charset) {
  // The C locale gives bytes above 0x7F no meaning; scripts run without a locale still pass
  // UTF-8 text, or text in the legacy code page that files without UTF-8 are read in.
  if (!IsAscii(text) && IsAsciiCharset(charset)) {
    if (IsValidUtf8(text.data(), text.data() + text.size())) return std::string(text);
    return LocaleTextToUtf8(text, std::string(LegacyCodePageName(UserLocaleName())));
  }
  const IcuConverter converter = OpenIcuConverter(charset);
  if (converter == nullptr) {
    throw std::invalid_argument("the locale's encoding '" + charset + "' is not supported");
  }
  UErrorCode status = U_ZERO_ERROR;
  // Stop at the first invalid byte instead of substituting a replacement character.
  ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  icu::UnicodeString unicode(text.data(), static_cast<int32_t>(text.size()), converter.get(),
                             status);
  if (U_FAILURE(status)) {
    throw std::invalid_argument("the text is not valid in the locale's encoding (" + charset + ")");
  }
  std::string utf8;
  unicode.toUTF8String(utf8);
  return utf8;
}

}  // namespace quendry
