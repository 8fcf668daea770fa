#pragma once

#include <stop_token>
#include <string>
#include <vector>

#include "fsio/byte_source.h"

namespace quendry {

// The names the list at `source` holds, "-" being `standard_input`, each ended by
// `separator` (LF, or NUL for lists made by find -print0) or by the end of the list. A CR
// before an LF is part of the name, and no other byte is special; empty names are skipped.
// A wait for more of the list ends with Cancelled once `stop` is requested. Throws
// UsageError, naming the option, when the list cannot be read, and when a name of an
// LF-separated list holds a NUL byte: that list was made for -0, and its names run together.
std::vector<std::string> ReadNameList(const std::string& source, ByteSource& standard_input,
                                      char separator, std::stop_token stop);

}  // namespace quendry
