#include "engine/line_count.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstddef>

namespace quendry {

std::uint64_t LinesIn(const char* begin, const char* end) {
  std::uint64_t lines = 0;
  const char* p = begin;
#if defined(__x86_64__)
  // Sixteen byte counters gather the LFs; each takes up to 255 steps before it is summed.
  constexpr std::ptrdiff_t kStepsPerSum = 255;
  const __m128i lf = _mm_set1_epi8('\n');
  while (end - p >= 16) {
    const char* sum_at = p + std::min<std::ptrdiff_t>((end - p) / 16, kStepsPerSum) * 16;
    __m128i counts = _mm_setzero_si128();
    for (; p < sum_at; p += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(bytes, lf));  // a match is -1
    }
    const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
    lines += static_cast<std::uint64_t>(_mm_cvtsi128_si64(sums)) +
             static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
  }
#endif
  for (; p < end; ++p) lines += *p == '\n' ? 1 : 0;
  if (end > begin && end[-1] != '\n') ++lines;
  return lines;
}

}  // namespace quendry
