/*
 * Finds the first occurrence of a condition in a byte range, either as folded bytes of a code page
 * or as decoded, folded UTF-8 units. Construction picks the unit form, builds a UnitSearch over
 * the folded units, records the shortest and longest byte length, and picks two probe offsets
 * whose possible bytes are rare. Find filters start positions by testing both probes: on x86-64
 * with sixteen-byte masks (and AVX2 steps when both probes are one-bit), elsewhere position by
 * position. It confirms each candidate with MatchAt. The comparing work is counted, and for a
 * linear needle, once it outruns the bytes passed, the rest goes to FindLinear, which feeds one
 * unit at a time to the UnitSearch.
 */
#include "engine/needle.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <optional>
#include <type_traits>

#include "engine/case_variants.h"
#include "text/utf8.h"

namespace quendry {
namespace {

// Confirming candidates may compare this many units per byte it gets past, and this many
// more, before the rest of a search goes unit by unit.
constexpr std::size_t kWorkPerByte = 4;
constexpr std::size_t kWorkSlack = 256;
constexpr std::int32_t kLineFeed = '\n';

// A continuation byte has the form 10xxxxxx and never starts a character.
bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// How often a byte turns up in typical text and markup; rarer bytes make better probes.
int ByteWeight(unsigned char byte) {
  // The rank in this list sets the weight: a space (rank 0) weighs 200, 'e' 195 and 'z' (rank 26)
  // 70. Unlisted bytes fall to the class weights below.
  static constexpr std::string_view kByFrequency = " etaoinsrhldcumfpgwybvkxjqz<>/=\"";
  if (const std::size_t rank = kByFrequency.find(static_cast<char>(byte));
      rank != std::string_view::npos) {
    return 200 - static_cast<int>(rank) * 5;
  }
  if (byte >= 'A' && byte <= 'Z') return 20;
  if (byte >= '0' && byte <= '9') return 30;
  if (byte == '\t' || byte == '\n' || byte == '\r') return 40;
  if (byte >= 0xC0) return 15;  // lead bytes of UTF-8 characters
  // Control bytes other than tab, LF and CR, continuation bytes and unlisted punctuation weigh
  // least.
  return 10;
}

// The UTF-8 bytes of each variant of a unit that matches it.
std::vector<std::string> VariantBytes(std::int32_t unit, LetterCase letter_case) {
  // A negative unit stands for the raw byte -1 - unit, so -1 is 0x00 and -256 is 0xFF; its only
  // variant is itself.
  if (unit < 0) return {std::string(1, static_cast<char>(-1 - unit))};
  std::vector<std::string> variants;
  const std::vector<std::int32_t> code_points =
      letter_case == LetterCase::kIgnored ? CaseVariants(unit) : std::vector<std::int32_t>{unit};
  for (const std::int32_t code_point : code_points) {
    char bytes[U8_MAX_LENGTH];
    int length = 0;
    // Writes one to four bytes into the U8_MAX_LENGTH buffer and advances length by that many.
    U8_APPEND_UNSAFE(bytes, length, code_point);
    variants.emplace_back(bytes, static_cast<std::size_t>(length));
  }
  return variants;
}

}  // namespace

Needle::Needle(std::string_view condition_utf8, const CodePage& code_page, LetterCase letter_case)
    : letter_case_(letter_case) {
  if (condition_utf8.empty()) return;
  const bool ascii = std::all_of(condition_utf8.begin(), condition_utf8.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  // Only a UTF-8 code page with a non-ASCII condition searches decoded code points. An all-ASCII
  // condition, or any condition for another code page, is encoded and matched as folded bytes.
  // When Encode gives no value, nothing is prepared.
  if (code_page.is_utf8() && !ascii) {
    PrepareCodePoints(condition_utf8);
  } else if (const std::optional<std::string> encoded = code_page.Encode(condition_utf8)) {
    PrepareBytes(*encoded, FoldTableFor(code_page, letter_case));
  }
  // Runs last so that it can overrule the kind chosen above.
  RefuseLineFeed();
}

Needle Needle::ForUtf16(std::string_view condition_utf8, LetterCase letter_case) {
  Needle needle;
  needle.letter_case_ = letter_case;
  // An empty or invalid UTF-8 condition returns with nothing prepared. Otherwise the condition is
  // searched as code points, whatever its characters are.
  if (condition_utf8.empty() ||
      !IsValidUtf8(condition_utf8.data(), condition_utf8.data() + condition_utf8.size())) {
    return needle;
  }
  needle.PrepareCodePoints(condition_utf8);
  needle.RefuseLineFeed();
  return needle;
}

void Needle::RefuseLineFeed() {
  // Every code page writes a line feed as that byte, and folds it to itself.
  const std::vector<std::int32_t>& units = search_.units();
  // kNowhere makes Find return an empty hit at once, so a needle holding a line feed finds
  // nothing.
  if (std::find(units.begin(), units.end(), kLineFeed) != units.end()) kind_ = Kind::kNowhere;
}

void Needle::PrepareBytes(std::string_view encoded, const FoldTable& fold_table) {
  kind_ = Kind::kBytes;
  fold_table_ = &fold_table;
  min_length_ = encoded.size();
  max_length_ = encoded.size();
  // Inverts the fold table: for each folded value, the bytes that fold to it. Each byte lands in
  // exactly one list.
  std::array<std::vector<unsigned char>, 256> bytes_folding_to;
  for (int byte = 0; byte < 256; ++byte) {
    bytes_folding_to[fold_table[static_cast<std::size_t>(byte)]].push_back(
        static_cast<unsigned char>(byte));
  }
  std::vector<std::vector<unsigned char>> bytes_at_offset;
  std::vector<std::int32_t> units;
  // Each condition byte is stored folded, and MatchAt compares the folded text byte with it. The
  // probe set at its offset is every byte that folds the same, so with a table folding 'A' to 'a',
  // both bytes make up either one's set.
  for (const char c : encoded) {
    const unsigned char folded = fold_table[static_cast<unsigned char>(c)];
    folded_bytes_.push_back(static_cast<char>(folded));
    units.push_back(folded);
    bytes_at_offset.push_back(bytes_folding_to[folded]);
  }
  search_ = UnitSearch(std::move(units));
  ChooseProbes(bytes_at_offset);
}

void Needle::PrepareCodePoints(std::string_view utf8) {
  kind_ = Kind::kCodePoints;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto* end = p + utf8.size();
  // Probe offsets are known as long as every character before them has variants of one
  // length.
  std::vector<std::vector<unsigned char>> bytes_at_offset;
  std::vector<std::int32_t> units;
  bool offsets_known = true;
  // Each pass decodes one character, folds it, and widens min_length_ and max_length_ by its
  // shortest and longest variant.
  while (p < end) {
    const Utf8Unit unit = DecodeUtf8(p, end);
    const std::int32_t folded = FoldedUnit(unit, p, letter_case_);
    units.push_back(folded);
    p += unit.length;

    const std::vector<std::string> variants = VariantBytes(folded, letter_case_);
    std::size_t shortest = variants.front().size();
    std::size_t longest = shortest;
    for (const std::string& variant : variants) {
      shortest = std::min(shortest, variant.size());
      longest = std::max(longest, variant.size());
    }
    min_length_ += shortest;
    max_length_ += longest;
    if (!offsets_known) continue;
    // A character whose variants differ in length still has its first byte at a known offset, so
    // only that offset gets a probe set, and later offsets become unknown. Example: variants of
    // lengths 2 and 3 add one offset and stop; variants all of length 2 add two and go on.
    const std::size_t known_bytes = shortest == longest ? shortest : 1;
    for (std::size_t offset = 0; offset < known_bytes; ++offset) {
      std::vector<unsigned char>& bytes = bytes_at_offset.emplace_back();
      for (const std::string& variant : variants) {
        const auto byte = static_cast<unsigned char>(variant[offset]);
        // Duplicates are skipped, so a probe's count is the number of distinct bytes.
        if (std::find(bytes.begin(), bytes.end(), byte) == bytes.end()) bytes.push_back(byte);
      }
    }
    offsets_known = shortest == longest;
  }
  // Only when the first unit is a character, or a raw byte that is not a continuation byte, may a
  // costly search hand over to FindLinear.
  linear_ = units.front() >= 0 || !IsContinuation(static_cast<unsigned char>(-1 - units.front()));
  search_ = UnitSearch(std::move(units));
  ChooseProbes(bytes_at_offset);
}

void Needle::ChooseProbes(const std::vector<std::vector<unsigned char>>& bytes_at_offset) {
  std::vector<std::pair<int, std::size_t>> candidates;  // (weight, offset)
  for (std::size_t offset = 0; offset < bytes_at_offset.size(); ++offset) {
    const std::vector<unsigned char>& bytes = bytes_at_offset[offset];
    // An offset with more than kMaxProbeBytes bytes can't be one probe and is left out.
    if (bytes.size() > kMaxProbeBytes) continue;
    int weight = 0;
    // The weight sums over a probe's bytes: {'a', 'A'} weighs 185 + 20 = 205. Sorting ascending
    // puts the rarest offset first.
    for (const unsigned char byte : bytes) weight += ByteWeight(byte);
    candidates.emplace_back(weight, offset);
  }
  // Without any offset of few enough bytes, every position is a candidate.
  if (candidates.empty()) return;
  std::sort(candidates.begin(), candidates.end());
  const auto make_probe = [&](std::size_t offset) {
    Probe probe;
    probe.offset = offset;
    for (const unsigned char byte : bytes_at_offset[offset]) probe.bytes[probe.count++] = byte;
    // difference is 0 for one byte, and a single bit for two bytes differing in one bit. For
    // example, 0x61 and 0x41 give 0x20, and (byte | 0x20) == 0x61 holds for just those two.
    const auto difference =
        static_cast<unsigned char>(probe.bytes[0] ^ probe.bytes[probe.count - 1]);
    // With more than two bytes only the first and last are compared here, so one_bit stays false
    // and Find uses an AnyByteMask for that probe.
    probe.one_bit = probe.count <= 2 && (difference & (difference - 1)) == 0;
    probe.spread_bit = difference;
    probe.joined = static_cast<unsigned char>(probe.bytes[0] | difference);
    return probe;
  };
  first_ = make_probe(candidates[0].second);
  // With a single candidate offset, both probes test the same offset.
  second_ = make_probe(candidates[candidates.size() > 1 ? 1 : 0].second);
}

bool Needle::ProbesMatch(const unsigned char* start) const {
  const auto holds = [start](const Probe& probe) {
    const unsigned char byte = start[probe.offset];
    for (int slot = 0; slot < probe.count; ++slot) {
      if (probe.bytes[slot] == byte) return true;
    }
    // A probe with no bytes, as when no offset was chosen, lets every position through.
    return probe.count == 0;
  };
  return holds(first_) && holds(second_);
}

const unsigned char* Needle::MatchAt(const unsigned char* start, const unsigned char* end,
                                     std::size_t& work) const {
  // This byte form checks no bounds: its callers only pass starts at least min_length_ (the
  // condition's length) before end. work grows by the bytes compared, i + 1 at a mismatch.
  if (kind_ == Kind::kBytes) {
    const auto* wanted = reinterpret_cast<const unsigned char*>(folded_bytes_.data());
    for (std::size_t i = 0; i < folded_bytes_.size(); ++i) {
      if ((*fold_table_)[start[i]] != wanted[i]) {
        work += i + 1;
        return nullptr;
      }
    }
    work += folded_bytes_.size();
    return start + folded_bytes_.size();
  }
  // Code points are compared one decoded unit per step, each costing one unit of work. A unit that
  // would run past end, or folds differently, gives null.
  const unsigned char* p = start;
  for (const std::int32_t wanted : search_.units()) {
    ++work;
    if (p == end) return nullptr;
    const Utf8Unit unit = DecodeUtf8(p, end);
    if (FoldedUnit(unit, p, letter_case_) != wanted) return nullptr;
    p += unit.length;
  }
  return p;
}

bool Needle::ConfirmingTooDear(std::size_t work, std::size_t bytes_past) const {
  // Example: after 100 bytes, 4 * 100 + 256 = 656 units of comparing are allowed. A needle that is
  // not linear_ never hands over.
  return linear_ && work > kWorkPerByte * bytes_past + kWorkSlack;
}

Needle::Hit Needle::FindLinear(const unsigned char* from, const unsigned char* end) const {
  const std::size_t wanted = search_.size();
  std::size_t matched = 0;
  // Advance gives the count of units matched so far. Once it reaches the condition's unit count,
  // the hit is the last wanted bytes, since each unit here is one byte.
  if (kind_ == Kind::kBytes) {
    for (const unsigned char* p = from; p < end; ++p) {
      matched = search_.Advance(matched, (*fold_table_)[*p]);
      if (matched == wanted) {
        return {reinterpret_cast<const char*>(p + 1 - wanted),
                reinterpret_cast<const char*>(p + 1)};
      }
    }
    return {};
  }
  // No occurrence starts inside a character; from the first byte that starts none, the
  // units are those every candidate reads.
  const unsigned char* p = from;
  while (p < end && IsContinuation(*p)) ++p;
  const unsigned char* const first = p;
  while (p < end) {
    const Utf8Unit unit = DecodeUtf8(p, end);
    matched = search_.Advance(matched, FoldedUnit(unit, p, letter_case_));
    p += unit.length;
    if (matched == wanted) {
      const unsigned char* start = p;
      // Units vary in byte length, so the start is found by stepping back wanted units from p,
      // bounded by first.
      for (std::size_t unit_count = 0; unit_count < wanted; ++unit_count) {
        start = StartOfUtf8UnitEndingAt(first, start, end);
      }
      return {reinterpret_cast<const char*>(start), reinterpret_cast<const char*>(p)};
    }
  }
  return {};
}

Needle::Hit Needle::ScanPositions(const unsigned char* from, const unsigned char* end) const {
  const auto size = static_cast<std::size_t>(end - from);
  std::size_t work = 0;
  // Starts closer than min_length_ to end are not tried. The budget test is measured from the
  // range start and comes before each confirm.
  for (std::size_t at = 0; at + min_length_ <= size; ++at) {
    const unsigned char* p = from + at;
    if (!ProbesMatch(p)) continue;
    if (ConfirmingTooDear(work, static_cast<std::size_t>(p - from))) return FindLinear(p, end);
    if (const unsigned char* match_end = MatchAt(p, end, work); match_end != nullptr) {
      return {reinterpret_cast<const char*>(p), reinterpret_cast<const char*>(match_end)};
    }
  }
  return {};
}

#if defined(__x86_64__)
namespace {

// Marks the sixteen positions whose byte at the probe's offset belongs to the probe.
class OneBitMask {
 public:
  OneBitMask(std::size_t offset, unsigned char spread_bit, unsigned char joined)
      : offset_(offset),
        spread_bit_byte_(spread_bit),
        joined_byte_(joined),
        spread_bit_(_mm_set1_epi8(static_cast<char>(spread_bit))),
        joined_(_mm_set1_epi8(static_cast<char>(joined))) {}
  // Sets each lane whose byte, ORed with spread_bit, equals joined. With both 0xFF, every lane is
  // set.
  __m128i operator()(const unsigned char* at) const {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + offset_));
    return _mm_cmpeq_epi8(_mm_or_si128(block, spread_bit_), joined_);
  }
  std::size_t offset() const { return offset_; }
  unsigned char spread_bit() const { return spread_bit_byte_; }
  unsigned char joined() const { return joined_byte_; }

 private:
  std::size_t offset_;
  unsigned char spread_bit_byte_;
  unsigned char joined_byte_;
  __m128i spread_bit_;
  __m128i joined_;
};

class AnyByteMask {
 public:
  AnyByteMask(std::size_t offset, const unsigned char* bytes, int count) : offset_(offset) {
    for (int slot = 0; slot < 4; ++slot) {
      bytes_[slot] = _mm_set1_epi8(static_cast<char>(bytes[slot < count ? slot : 0]));
    }
  }
  // Sets each lane whose byte equals any of the four; unused slots repeat bytes[0], so they add no
  // matches.
  __m128i operator()(const unsigned char* at) const {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + offset_));
    return _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(block, bytes_[0]), _mm_cmpeq_epi8(block, bytes_[1])),
        _mm_or_si128(_mm_cmpeq_epi8(block, bytes_[2]), _mm_cmpeq_epi8(block, bytes_[3])));
  }

 private:
  std::size_t offset_;
  __m128i bytes_[4];
};

// Steps 32 positions at a time from p while no position of the step has both probes
// matching and p stays at or before last; returns where it stopped. Twice as many
// positions a comparison as the sixteen-byte masks, for the common single-bit probes.
__attribute__((target("avx2"))) const unsigned char* SkipStepsWithoutCandidates(
    const unsigned char* p, const unsigned char* last, const OneBitMask& first,
    const OneBitMask& second) {
  // Applies the same OneBitMask test to 32 lanes at once. It stops at the first step where a lane
  // holds both probes and leaves finding the exact candidates to the caller.
  const __m256i first_spread = _mm256_set1_epi8(static_cast<char>(first.spread_bit()));
  const __m256i first_joined = _mm256_set1_epi8(static_cast<char>(first.joined()));
  const __m256i second_spread = _mm256_set1_epi8(static_cast<char>(second.spread_bit()));
  const __m256i second_joined = _mm256_set1_epi8(static_cast<char>(second.joined()));
  for (; p <= last; p += 32) {
    const __m256i first_block =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + first.offset()));
    const __m256i second_block =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + second.offset()));
    const __m256i both = _mm256_and_si256(
        _mm256_cmpeq_epi8(_mm256_or_si256(first_block, first_spread), first_joined),
        _mm256_cmpeq_epi8(_mm256_or_si256(second_block, second_spread), second_joined));
    if (_mm256_movemask_epi8(both) != 0) break;
  }
  return p;
}

}  // namespace

template <typename FirstMask, typename SecondMask>
Needle::Hit Needle::Scan(const unsigned char* from, const unsigned char* end, FirstMask first,
                         SecondMask second) const {
  const unsigned char* p = from;
  // Find makes sure end - from >= min_length_, so last_start is never before from.
  const unsigned char* last_start = end - min_length_;
  // reach is how far the loads run from p: each probe reads 32 bytes from p plus its offset, as
  // two sixteen-byte masks at p and p + 16, and these must end at or before end.
  const std::size_t reach = std::max(first_.offset, second_.offset) + 32;
  // Confirms the candidate at start, or finds the rest linearly when confirming has cost
  // too much: true when hit is the answer.
  std::size_t work = 0;
  // Returns true with hit set when the search is over: after handing over to FindLinear (found or
  // not), or when MatchAt confirms. A failed MatchAt leaves hit with a null end and returns false.
  const auto settle = [&](const unsigned char* start, Hit& hit) {
    if (ConfirmingTooDear(work, static_cast<std::size_t>(start - from))) {
      hit = FindLinear(start, end);
      return true;
    }
    const unsigned char* match_end = MatchAt(start, end, work);
    hit = {reinterpret_cast<const char*>(start), reinterpret_cast<const char*>(match_end)};
    return match_end != nullptr;
  };
  Hit hit;
  while (p <= last_start && static_cast<std::size_t>(end - p) >= reach) {
    // Candidate-free steps are skipped 32 at a time only when both probes are one-bit and the CPU
    // has AVX2. The CPU check is kept in a static after its first run.
    if constexpr (std::is_same_v<FirstMask, OneBitMask> && std::is_same_v<SecondMask, OneBitMask>) {
      static const bool has_avx2 = __builtin_cpu_supports("avx2");
      if (has_avx2) {
        // The skip is bounded, so the step it lands on can still be loaded whole. Landing past the
        // bound leaves the rest to the tail below.
        p = SkipStepsWithoutCandidates(p, std::min(last_start, end - reach), first, second);
        if (p > last_start || static_cast<std::size_t>(end - p) < reach) break;
      }
    }
    const auto low = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(first(p), second(p))));
    const auto high =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(first(p + 16), second(p + 16))));
    // Bit i marks a candidate at p + i. Bits are visited from the lowest, so the first occurrence
    // wins, and a candidate past last_start means no later one fits either.
    for (unsigned bits = low | (high << 16); bits != 0; bits &= bits - 1) {
      const unsigned char* start = p + __builtin_ctz(bits);
      if (start > last_start) return {};
      if (settle(start, hit)) return hit;
    }
    p += 32;
  }
  // The rest: one more pass over the last 32 positions the loads can reach, skipping
  // those already examined; byte by byte only when the range is that short.
  if (p <= last_start && static_cast<std::size_t>(end - from) >= reach) {
    // window is the last block whose loads fit, and it overlaps positions from window up to p that
    // earlier steps examined. Shifting right and then left by p - window clears their bits: p =
    // window + 5 clears bits 0 to 4.
    const unsigned char* window = end - reach;
    const auto low =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(first(window), second(window))));
    const auto high = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(first(window + 16), second(window + 16))));
    unsigned bits = (low | (high << 16)) >> (p - window) << (p - window);
    for (; bits != 0; bits &= bits - 1) {
      const unsigned char* start = window + __builtin_ctz(bits);
      if (start > last_start) return {};
      if (settle(start, hit)) return hit;
    }
    return {};
  }
  // A range shorter than reach can't be loaded in blocks, so it is tested position by position.
  return ScanPositions(p, end);
}
#endif

Needle::Hit Needle::Find(const char* from, const char* end) const {
  // A range shorter than min_length_ can't hold an occurrence.
  if (kind_ == Kind::kNowhere || end - from < static_cast<std::ptrdiff_t>(min_length_)) return {};
  const auto* p = reinterpret_cast<const unsigned char*>(from);
  const auto* stop = reinterpret_cast<const unsigned char*>(end);
#if defined(__x86_64__)
  // With no probe, the all-0xFF masks accept every position, so each one is confirmed by MatchAt.
  if (first_.count == 0) return Scan(p, stop, OneBitMask(0, 0xFF, 0xFF), OneBitMask(0, 0xFF, 0xFF));
  const auto one_bit = [](const Probe& probe) {
    return OneBitMask(probe.offset, probe.spread_bit, probe.joined);
  };
  const auto any_byte = [](const Probe& probe) {
    return AnyByteMask(probe.offset, probe.bytes, probe.count);
  };
  // Each mix of probe kinds gets its own Scan instantiation, so the mask tests are fixed at
  // compile time.
  if (first_.one_bit && second_.one_bit) return Scan(p, stop, one_bit(first_), one_bit(second_));
  if (first_.one_bit) return Scan(p, stop, one_bit(first_), any_byte(second_));
  if (second_.one_bit) return Scan(p, stop, any_byte(first_), one_bit(second_));
  return Scan(p, stop, any_byte(first_), any_byte(second_));
#else
  // Off x86-64, every position is tested by ProbesMatch.
  return ScanPositions(p, stop);
#endif
}

}  // namespace quendry
