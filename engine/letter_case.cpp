/*
 * Chooses how text is compared when case is ignored or matched: through a code page's fold table
 * or an identity table, or per UTF-8 unit through ASCII or ICU's default case folding.
 */
#include "engine/letter_case.h"

#include <unicode/uchar.h>

#include <cstddef>

namespace quendry {

const FoldTable& FoldTableFor(const CodePage& code_page, LetterCase letter_case) {
  // Built once, on first use.
  static const FoldTable kEveryByteItself = [] {
    FoldTable table;
    for (std::size_t byte = 0; byte < table.size(); ++byte) {
      table[byte] = static_cast<unsigned char>(byte);
    }
    return table;
  }();
  return letter_case == LetterCase::kIgnored ? code_page.fold_table() : kEveryByteItself;
}

std::int32_t FoldedUnit(const Utf8Unit& unit, const unsigned char* at, LetterCase letter_case) {
  // A stray byte maps below zero, for example 0x80 to -129, so it never equals any code point and
  // distinct bytes stay distinct.
  if (unit.code_point < 0) return -1 - *at;
  if (letter_case == LetterCase::kMatched) return unit.code_point;
  // ASCII is folded without calling ICU, for example 'A' to 'a'.
  if (unit.code_point < 0x80) {
    return unit.code_point >= 'A' && unit.code_point <= 'Z' ? unit.code_point + ('a' - 'A')
                                                            : unit.code_point;
  }
  return u_foldCase(unit.code_point, U_FOLD_CASE_DEFAULT);
}

}  // namespace quendry
