/*
 * Counts the lines in a byte run by counting its LF bytes, then adds one for a last line without
 * LF. On x86-64 an AVX2 or SSE2 routine, picked once by a CPU check, counts most of the bytes and
 * advances p past them; the byte loop in LinesIn counts whatever is left.
 */
#include "engine/line_count.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cstddef>

namespace quendry {
namespace {

#if defined(__x86_64__)

// Sixteen byte counters gather the LFs; each takes up to 255 steps before it is summed.
constexpr std::ptrdiff_t kStepsPerSum = 255;

// Stops with fewer than 16 bytes left, p pointing at them.
std::uint64_t CountInVectors(const char*& p, const char* end) {
  std::uint64_t lines = 0;
  const __m128i lf = _mm_set1_epi8('\n');
  while (end - p >= 16) {
    // Each byte counter gains at most one a step, so capping a batch at 255 steps keeps it from
    // wrapping: 10000 bytes are 625 steps, summed as 255, 255 and 115.
    const char* sum_at = p + std::min<std::ptrdiff_t>((end - p) / 16, kStepsPerSum) * 16;
    __m128i counts = _mm_setzero_si128();
    for (; p < sum_at; p += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      // A matching byte compares as 0xFF, so subtracting it adds one.
      counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(bytes, lf));  // a match is -1
    }
    // Summing absolute differences from zero adds the eight byte counters of each half into a
    // 64-bit total; the two totals are then added.
    const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
    lines += static_cast<std::uint64_t>(_mm_cvtsi128_si64(sums)) +
             static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
  }
  return lines;
}

// The same with thirty-two counters a step.
__attribute__((target("avx2"))) std::uint64_t CountInWideVectors(const char*& p, const char* end) {
  std::uint64_t lines = 0;
  const __m256i lf = _mm256_set1_epi8('\n');
  while (end - p >= 32) {
    const char* sum_at = p + std::min<std::ptrdiff_t>((end - p) / 32, kStepsPerSum) * 32;
    __m256i counts = _mm256_setzero_si256();
    for (; p < sum_at; p += 32) {
      const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
      counts = _mm256_sub_epi8(counts, _mm256_cmpeq_epi8(bytes, lf));
    }
    const __m256i sums = _mm256_sad_epu8(counts, _mm256_setzero_si256());
    lines += static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 0)) +
             static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 1)) +
             static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 2)) +
             static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 3));
  }
  return lines;
}

#endif

}  // namespace

std::uint64_t LinesIn(const char* begin, const char* end) {
  std::uint64_t lines = 0;
  const char* p = begin;
#if defined(__x86_64__)
  static const bool has_avx2 = __builtin_cpu_supports("avx2");
  lines += has_avx2 ? CountInWideVectors(p, end) : CountInVectors(p, end);
#endif
  for (; p < end; ++p) lines += *p == '\n' ? 1 : 0;
  // For example "a\nb" has one LF and gives 2; an empty run gives 0.
  if (end > begin && end[-1] != '\n') ++lines;
  return lines;
}

}  // namespace quendry
