/*
 * Opens ICU's converter for a name and returns null on failure instead of throwing.
 */
#include "text/icu_converter.h"

namespace quendry {

IcuConverter OpenIcuConverter(const std::string& name) {
  UErrorCode status = U_ZERO_ERROR;
  IcuConverter converter(ucnv_open(name.c_str(), &status));
  if (U_FAILURE(status)) converter.reset();
  return converter;
}

}  // namespace quendry
