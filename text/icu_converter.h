#pragma once

#include <unicode/ucnv.h>

#include <memory>
#include <string>

namespace quendry {

struct IcuConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using IcuConverter = std::unique_ptr<UConverter, IcuConverterCloser>;

// The converter ICU has under `name`, or null when it knows none; each caller says in its
// own words what an unknown name means to its user.
IcuConverter OpenIcuConverter(const std::string& name);

}  // namespace quendry
