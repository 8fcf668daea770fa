#pragma once

#include <cstdint>

#include "text/code_page.h"
#include "text/utf8.h"

namespace quendry {

// Whether matching a condition minds letter case.
enum class LetterCase {
  kIgnored,  // both cases match (the default, and the window's only way)
  kMatched,  // a letter matches only itself
};

// The fold table matching in code_page uses: the page's own, or one that folds nothing.
const FoldTable& FoldTableFor(const CodePage& code_page, LetterCase letter_case);

// The unit a UTF-8 unit at `at` is compared as: its code point, folded when case is
// ignored (ASCII quickly), or for a byte that starts no character -1 - byte.
std::int32_t FoldedUnit(const Utf8Unit& unit, const unsigned char* at, LetterCase letter_case);

}  // namespace quendry
