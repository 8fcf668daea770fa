/*
 * Supplies the scramble key fixed at build time; the build stops without it.
 */
#include "samples/scramble_key.h"

#ifndef QUENDRY_SCRAMBLE_KEY
#error "QUENDRY_SCRAMBLE_KEY is set by the build"
#endif

namespace quendry {

std::string_view ScrambleKey() { return QUENDRY_SCRAMBLE_KEY; }

}  // namespace quendry
