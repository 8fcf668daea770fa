#include "engine/line_count.h"

#include <emmintrin.h>

namespace quendry {

std::uint64_t LinesIn(const char* begin, const char* end) {
  // Sixteen bytes at a time: a run is counted once, so this is all it costs.
  const __m128i lf = _mm_set1_epi8('\n');
  std::uint64_t lines = 0;
  const char* p = begin;
  for (; end - p >= 16; p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    lines += static_cast<unsigned>(
        __builtin_popcount(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf)))));
  }
  for (; p < end; ++p) lines += *p == '\n' ? 1 : 0;
  if (end > begin && end[-1] != '\n') ++lines;
  return lines;
}

}  // namespace quendry
