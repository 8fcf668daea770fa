#include "engine/crlf_copy.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>

#include <array>
#include <cstdint>
#endif

namespace quendry {
namespace {

#if defined(__x86_64__)

constexpr std::uint8_t kCrLane = 8;       // the lane that holds a CR in the shuffled input
constexpr std::uint8_t kZeroLane = 0x80;  // a shuffle index that gives a zero byte

// For each set of bare LFs among eight bytes (a bit each): where every output byte comes
// from, with a CR put before each such LF, and how many bytes that makes beyond eight.
struct Expansion {
  std::array<std::array<std::uint8_t, 16>, 256> shuffle;
  std::array<std::uint8_t, 256> added;
};

constexpr Expansion MakeExpansion() {
  Expansion expansion{};
  for (unsigned bits = 0; bits < 256; ++bits) {
    std::size_t out = 0;
    for (std::uint8_t lane = 0; lane < 8; ++lane) {
      if ((bits >> lane) & 1) expansion.shuffle[bits][out++] = kCrLane;
      expansion.shuffle[bits][out++] = lane;
    }
    expansion.added[bits] = static_cast<std::uint8_t>(out - 8);
    while (out < 16) expansion.shuffle[bits][out++] = kZeroLane;
  }
  return expansion;
}

constexpr Expansion kExpansion = MakeExpansion();

// One byte at a time; `previous_is_cr` tells about the byte before begin.
char* CopyBytes(const char* begin, const char* end, char* to, bool previous_is_cr) {
  for (const char* p = begin; p < end; ++p) {
    if (*p == '\n' && !previous_is_cr) *to++ = '\r';
    previous_is_cr = *p == '\r';
    *to++ = *p;
  }
  return to;
}

__attribute__((target("ssse3"))) char* CopyInVectors(const char* begin, const char* end, char* to) {
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  const char* p = begin;
  unsigned cr_before = 0;  // 1 when the byte before the next sixteen is a CR
  for (; end - p >= 16; p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const auto lfs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf)));
    const auto crs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, cr)));
    const unsigned bare = lfs & ~((crs << 1) | cr_before);
    cr_before = crs >> 15;
    // Each half of eight bytes with CRs beside it, spread out by its shuffle.
    const unsigned low = bare & 0xFF;
    const unsigned high = (bare >> 8) & 0xFF;
    const __m128i low_half = _mm_unpacklo_epi64(bytes, cr);
    const __m128i high_half = _mm_unpackhi_epi64(bytes, cr);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to),
                     _mm_shuffle_epi8(low_half, _mm_loadu_si128(reinterpret_cast<const __m128i*>(
                                                    kExpansion.shuffle[low].data()))));
    to += 8 + kExpansion.added[low];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to),
                     _mm_shuffle_epi8(high_half, _mm_loadu_si128(reinterpret_cast<const __m128i*>(
                                                     kExpansion.shuffle[high].data()))));
    to += 8 + kExpansion.added[high];
  }
  return CopyBytes(p, end, to, cr_before != 0);
}

// Thirty-two bytes a step: each 128-bit lane spreads two groups of eight, so the masks,
// unpacks and shuffles serve twice the bytes of the sixteen-byte form.
__attribute__((target("avx2"))) char* CopyInWideVectors(const char* begin, const char* end,
                                                        char* to) {
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i cr = _mm256_set1_epi8('\r');
  const char* p = begin;
  unsigned cr_before = 0;  // 1 when the byte before the next thirty-two is a CR
  const auto shuffle = [](unsigned bits) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(kExpansion.shuffle[bits].data()));
  };
  for (; end - p >= 32; p += 32) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const auto lfs = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, lf)));
    const auto crs = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, cr)));
    const unsigned bare = lfs & ~((crs << 1) | cr_before);
    cr_before = crs >> 31;
    const unsigned group0 = bare & 0xFF;
    const unsigned group1 = (bare >> 8) & 0xFF;
    const unsigned group2 = (bare >> 16) & 0xFF;
    const unsigned group3 = bare >> 24;
    // Lanes: groups 0 and 2 beside CRs, then groups 1 and 3 beside CRs.
    const __m256i even = _mm256_shuffle_epi8(_mm256_unpacklo_epi64(bytes, cr),
                                             _mm256_set_m128i(shuffle(group2), shuffle(group0)));
    const __m256i odd = _mm256_shuffle_epi8(_mm256_unpackhi_epi64(bytes, cr),
                                            _mm256_set_m128i(shuffle(group3), shuffle(group1)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm256_castsi256_si128(even));
    to += 8 + kExpansion.added[group0];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm256_castsi256_si128(odd));
    to += 8 + kExpansion.added[group1];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm256_extracti128_si256(even, 1));
    to += 8 + kExpansion.added[group2];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm256_extracti128_si256(odd, 1));
    to += 8 + kExpansion.added[group3];
  }
  return CopyBytes(p, end, to, cr_before != 0);
}

#else

// Runs between LFs are copied whole.
char* CopyRuns(const char* begin, const char* end, char* to) {
  for (const char* p = begin; p < end;) {
    const auto* lf =
        static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    const char* run_end = lf == nullptr ? end : lf;
    std::memcpy(to, p, static_cast<std::size_t>(run_end - p));
    to += run_end - p;
    if (lf == nullptr) break;
    if (lf == begin || lf[-1] != '\r') *to++ = '\r';
    *to++ = '\n';
    p = lf + 1;
  }
  return to;
}

#endif

}  // namespace

char* CopyWithCrLf(const char* begin, const char* end, char* to) {
#if defined(__x86_64__)
  static const bool has_avx2 = __builtin_cpu_supports("avx2");
  if (has_avx2) return CopyInWideVectors(begin, end, to);
  static const bool has_ssse3 = __builtin_cpu_supports("ssse3");
  if (has_ssse3) return CopyInVectors(begin, end, to);
  return CopyBytes(begin, end, to, false);
#else
  return CopyRuns(begin, end, to);
#endif
}

}  // namespace quendry
