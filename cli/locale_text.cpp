/*
 * Gives the current locale's charset and converts text in a named charset to UTF-8 through an ICU
 * converter. The converter is opened for each call and closed by ConverterCloser. An unknown
 * charset and bytes not valid in it both end in a UsageError that starts with `what`.
 */
#include "cli/locale_text.h"

#include <langinfo.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <memory>

#include "cli/usage_error.h"

namespace quendry {
namespace {

struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};

}  // namespace

// nl_langinfo follows LC_CTYPE as set by setlocale; before any setlocale call it is that of the C
// locale.
std::string LocaleCharset() { return nl_langinfo(CODESET); }

std::string LocaleTextToUtf8(std::string_view text, const std::string& charset,
                             std::string_view what) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, ConverterCloser> converter(ucnv_open(charset.c_str(), &status));
  if (U_FAILURE(status)) {
    throw UsageError(std::string(what) + ": the locale's encoding '" + charset +
                     "' is not supported");
  }
  // Stop at the first invalid byte instead of substituting a replacement character.
  ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  // Decodes to UTF-16. Because of the stop callback, the first invalid byte leaves a failure
  // status rather than a replacement character.
  icu::UnicodeString unicode(text.data(), static_cast<int32_t>(text.size()), converter.get(),
                             status);
  if (U_FAILURE(status)) {
    throw UsageError(std::string(what) + ": the text is not valid in the locale's encoding (" +
                     charset + ")");
  }
  std::string utf8;
  // Converts the UTF-16 held by unicode to UTF-8 in a new string.
  unicode.toUTF8String(utf8);
  return utf8;
}

}  // namespace quendry
