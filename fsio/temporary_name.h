#pragma once

#include <string>

namespace quendry {

// A name for a file that exists only until it is renamed over its target: hidden, marked
// as ours, and random enough that a few attempts find one that is free.
std::string TemporaryName();

}  // namespace quendry
