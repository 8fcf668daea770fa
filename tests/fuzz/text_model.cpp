/*
 * Computes the output a line operation should give on a file's bytes, as a reference for fuzz
 * tests. ModelOutput refuses a UTF-32 mark, and refuses text with NULs that reads as UTF-32.
 * UTF-16 is taken from its mark or from a heuristic over the first kWindow bytes. Other text with
 * NULs is refused as binary, and the rest is read as UTF-8 or as a single-byte code page. Each
 * reading splits lines with their ends and finds hits, either by comparing folded units against
 * needles or through PCRE2 on a UTF-8 decoding whose offsets map back to the line's bytes. Operate
 * then applies the operation and joins the kept lines after any mark or signature.
 */
#include "tests/fuzz/text_model.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <map>
#include <stdexcept>
#include <utility>

namespace quendry::fuzz {
namespace {

// One character of a line: its folded value and where its bytes lie.
struct Unit {
  std::int32_t folded;
  // folded holds a code point, case-folded when folding is on. For each byte of an ill-formed
  // sequence it holds -1 - byte instead, which is negative and differs per byte value. So it never
  // equals a code point, but it does equal the same bad byte. begin and end give the half-open
  // byte range of the character in its line.
  std::size_t begin;
  std::size_t end;
};
using Units = std::vector<Unit>;
// The conditions' units; none: the condition occurs nowhere.
using Needles = std::vector<Units>;
using UnitsOf = std::function<Units(const std::string&)>;
// The line end a kept line gets, by its index in the line array.
using LineEndOf = std::function<std::string(std::size_t)>;

// An occurrence in a line, and for operation 6 the bytes that replace it.
struct Hit {
  // Half-open byte offsets in the line, in the line's own encoding.
  std::size_t begin;
  std::size_t end;
  // Already in the file's encoding; empty when nothing replaces the hit.
  std::string replacement;
};
using Hits = std::vector<Hit>;
// The bytes of a UTF-8 text in the file's encoding, as far as it has them.
using EncodeText = std::function<std::string(const std::string&)>;
using HitsOf = std::function<Hits(const std::string&)>;

// A line as UTF-8 for the patterns, with the offset in the line each byte came from (and
// one more for the end).
struct DecodedLine {
  std::string text;
  // One entry per byte of text plus one, so source[end] maps a match end back as well.
  std::vector<std::size_t> source;
};

void AppendDecoded(DecodedLine& line, UChar32 c, std::size_t source) {
  char bytes[U8_MAX_LENGTH];
  std::int32_t length = 0;
  // Every byte of the character records the same source offset; e.g. a 3-byte character decoded
  // from offset 4 adds 4, 4, 4.
  U8_APPEND_UNSAFE(bytes, length, c);
  line.text.append(bytes, static_cast<std::size_t>(length));
  line.source.insert(line.source.end(), static_cast<std::size_t>(length), source);
}

// A pattern gave up on a line.
struct GaveUp {};

// Compiled patterns, matched one line at a time.
class Patterns {
 public:
  Patterns(const std::vector<std::string>& texts, bool fold) {
    // PCRE2_MATCH_INVALID_UTF lets a line that is not valid UTF-8 be matched instead of rejected.
    std::uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
    if (fold) options |= PCRE2_CASELESS;
    for (const std::string& text : texts) {
      int error = 0;
      PCRE2_SIZE offset = 0;
      pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(),
                                       options, &error, &offset, nullptr);
      if (code == nullptr) throw std::invalid_argument("pattern does not compile: " + text);
      codes_.push_back(code);
    }
    context_ = pcre2_match_context_create(nullptr);
    // A pattern that needs more than this many match steps gives a negative status, which HitsIn
    // turns into GaveUp.
    pcre2_set_match_limit(context_, 10'000'000);
  }
  ~Patterns() {
    for (pcre2_code* code : codes_) pcre2_code_free(code);
    pcre2_match_context_free(context_);
  }
  Patterns(const Patterns&) = delete;
  Patterns& operator=(const Patterns&) = delete;

  // Left to right, each the leftmost match of any pattern, the longest of those starting
  // together; only non-empty ones unless empty ones count. With a replacement, each hit's
  // is PCRE2's substitution for its match. Throws GaveUp.
  Hits HitsIn(const DecodedLine& line, bool empty_matches, const std::string* replacement,
              const EncodeText& encode) const {
    Hits hits;
    const auto* subject = reinterpret_cast<PCRE2_SPTR>(line.text.data());
    // The loop runs up to the size inclusive, so an empty match at the very end can be found.
    for (std::size_t at = 0; at <= line.text.size();) {
      std::optional<Hit> best;
      for (pcre2_code* code : codes_) {
        pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
        // Without empty matches, PCRE2_NOTEMPTY makes each pattern look on for a non-empty match.
        const int status = pcre2_match(code, subject, line.text.size(), at,
                                       empty_matches ? 0 : PCRE2_NOTEMPTY, data, context_);
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
        // begin is clamped so it never lies after end.
        Hit match{std::min(ovector[0], ovector[1]), ovector[1], {}};
        if (status >= 0 && replacement != nullptr) {
          match.replacement = Substitute(code, line.text, at, data, *replacement);
        }
        pcre2_match_data_free(data);
        if (status == PCRE2_ERROR_NOMATCH) continue;
        // Any other failure, such as passing the match limit, ends the search for the whole line.
        if (status < 0) throw GaveUp();
        // The leftmost hit wins; at the same start the longer one wins; on a full tie the earlier
        // pattern wins, since only a strict improvement replaces best. E.g. patterns a and ab on
        // xab both start at 1, and ab wins with 1 to 3.
        if (!best || match.begin < best->begin ||
            (match.begin == best->begin && match.end > best->end)) {
          best = match;
        }
      }
      if (!best) break;
      // Decoded offsets go back to line bytes through source, and the replacement is encoded into
      // the file's encoding.
      hits.push_back({line.source[best->begin], line.source[best->end], encode(best->replacement)});
      if (best->end == best->begin) break;  // one is enough to tell a line holds some
      // Searching on from the end of the hit keeps hits from overlapping.
      at = best->end;
    }
    return hits;
  }

 private:
  // What PCRE2 puts for the match in data alone.
  std::string Substitute(pcre2_code* code, const std::string& subject, std::size_t at,
                         pcre2_match_data* data, const std::string& replacement) const {
    // With PCRE2_SUBSTITUTE_OVERFLOW_LENGTH, a buffer that is too small gives PCRE2_ERROR_NOMEMORY
    // and sets length to the size needed, so one resize and retry is enough.
    std::string out(256, '\0');
    for (;;) {
      PCRE2_SIZE length = out.size();
      // MATCHED reuses the match already in data rather than matching again. REPLACEMENT_ONLY
      // yields only the replacement, and UNSET_EMPTY treats unset groups as empty.
      const int status =
          pcre2_substitute(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), at,
                           PCRE2_SUBSTITUTE_MATCHED | PCRE2_SUBSTITUTE_REPLACEMENT_ONLY |
                               PCRE2_SUBSTITUTE_UNSET_EMPTY | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH,
                           data, context_, reinterpret_cast<PCRE2_SPTR>(replacement.data()),
                           replacement.size(), reinterpret_cast<PCRE2_UCHAR*>(out.data()), &length);
      if (status == PCRE2_ERROR_NOMEMORY) {
        out.resize(length);
        continue;
      }
      if (status < 0) throw std::invalid_argument("replacement does not substitute");
      // On success, length excludes the terminating zero.
      out.resize(length);
      return out;
    }
  }

  std::vector<pcre2_code*> codes_;
  // Shared by every match and substitution, so each of them gets the match limit.
  pcre2_match_context* context_ = nullptr;
};

// Only A to Z fold; other bytes, non-ASCII ones included, stay as they are.
std::int32_t FoldAscii(unsigned char byte) { return byte >= 'A' && byte <= 'Z' ? byte + 32 : byte; }

// UTF-8 characters, each byte of an ill-formed sequence a unit of its own.
Units Utf8Units(const std::string& text, bool fold) {
  Units units;
  units.reserve(text.size());
  const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  for (std::int32_t i = 0; i < length;) {
    const std::int32_t start = i;
    UChar32 c;
    U8_NEXT(s, i, length, c);
    // Each byte of the bad sequence becomes a unit of its own; e.g. 0xFF gives -256.
    if (c < 0) {
      for (std::int32_t b = start; b < i; ++b) {
        units.push_back({-1 - s[b], static_cast<std::size_t>(b), static_cast<std::size_t>(b) + 1});
      }
    } else {
      units.push_back({fold ? u_foldCase(c, U_FOLD_CASE_DEFAULT) : c,
                       static_cast<std::size_t>(start), static_cast<std::size_t>(i)});
    }
  }
  return units;
}

// A single-byte code page as ICU describes it.
class SingleBytePage {
 public:
  explicit SingleBytePage(const std::string& name) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(name.c_str(), &status);
    if (U_FAILURE(status)) throw std::runtime_error("no converter " + name);
    // Stopping on an unmappable byte makes ucnv_toUChars fail instead of substituting a character.
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    for (std::size_t byte = 0; byte < 256; ++byte) {
      const char source = static_cast<char>(byte);
      UChar units[4];
      status = U_ZERO_ERROR;
      // Each byte is decoded alone. Only a single non-surrogate UTF-16 unit counts as its code
      // point; anything else gives -1.
      const int32_t length = ucnv_toUChars(converter, units, 4, &source, 1, &status);
      code_point_[byte] =
          U_SUCCESS(status) && length == 1 && !U16_IS_SURROGATE(units[0]) ? units[0] : -1;
    }
    ucnv_close(converter);
    for (std::size_t byte = 0; byte < 256; ++byte) {
      const std::int32_t c = code_point_[byte];
      // A byte folds to the lowest byte holding its folded code point. Without such a byte, or
      // without a code point, it folds to itself.
      const std::optional<unsigned char> folded =
          c < 0 ? std::nullopt : ByteOf(u_foldCase(c, U_FOLD_CASE_DEFAULT));
      fold_[byte] = folded.value_or(static_cast<unsigned char>(byte));
    }
  }

  // The lowest byte that stands for a code point.
  std::optional<unsigned char> ByteOf(std::int32_t code_point) const {
    // A linear scan, so the lowest of several bytes with the same code point wins.
    for (std::size_t byte = 0; byte < 256; ++byte) {
      if (code_point_[byte] == code_point) return static_cast<unsigned char>(byte);
    }
    return std::nullopt;
  }

  DecodedLine Decoded(const std::string& text) const {
    DecodedLine line;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const std::int32_t c = code_point_[static_cast<unsigned char>(text[i])];
      // Bytes without a code point decode as U+FFFD, and each decoded character maps back to its
      // one byte.
      AppendDecoded(line, c < 0 ? 0xFFFD : c, i);
    }
    line.source.push_back(text.size());
    return line;
  }

  Units UnitsOf(const std::string& text, bool fold) const {
    Units units;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto byte = static_cast<unsigned char>(text[i]);
      // These units hold bytes, not code points. A page's needles are built through this same
      // function, so the two compare.
      units.push_back({fold ? fold_[byte] : byte, i, i + 1});
    }
    return units;
  }

 private:
  // -1 marks a byte that does not decode to a single code point.
  std::array<std::int32_t, 256> code_point_;
  std::array<unsigned char, 256> fold_;
};

const SingleBytePage& PageNamed(const std::string& name) {
  // Each page is built once per name and kept. std::map never moves its elements, so the returned
  // references stay valid.
  static std::map<std::string, SingleBytePage> pages;
  auto found = pages.find(name);
  if (found == pages.end()) found = pages.emplace(name, SingleBytePage(name)).first;
  return found->second;
}

bool IsValidUtf8(std::string_view bytes) {
  const auto* s = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const auto length = static_cast<std::int32_t>(bytes.size());
  for (std::int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(s, i, length, c);
    // Stops at the first ill-formed sequence; an empty text counts as valid.
    if (c < 0) return false;
  }
  return true;
}

// Left to right, at each position the longest needle there.
Hits Occurrences(const Units& line, const Needles& needles) {
  Hits found;
  for (std::size_t i = 0; i < line.size();) {
    std::size_t longest = 0;
    for (const Units& needle : needles) {
      // A needle no longer than the best so far, or one that would run past the line end, cannot
      // win.
      if (needle.size() <= longest || i + needle.size() > line.size()) continue;
      bool equal = true;
      for (std::size_t k = 0; k < needle.size() && equal; ++k) {
        equal = line[i + k].folded == needle[k].folded;
      }
      if (equal) longest = needle.size();
    }
    if (longest > 0) {
      // The hit spans from the first unit's begin to the last unit's end; e.g. needles ab and abc
      // on xabcab give abc at unit 1 and then ab at unit 4.
      found.push_back({line[i].begin, line[i + longest - 1].end, {}});
      // Skipping past the hit keeps occurrences from overlapping.
      i += longest;
    } else {
      ++i;
    }
  }
  return found;
}

// The needles of some condition texts: each as units_of makes it, less the empty ones and
// those holding a line feed, which no line holds.
Needles NeedlesOf(const std::vector<std::string>& conditions,
                  const std::function<std::optional<Units>(const std::string&)>& units_of) {
  Needles needles;
  for (const std::string& condition : conditions) {
    // If every condition is dropped, there are no needles and so no hits, and operation 0 then
    // keeps every line.
    if (condition.empty() || condition.find('\n') != std::string::npos) continue;
    // A condition that units_of cannot express is dropped as well.
    if (std::optional<Units> units = units_of(condition)) needles.push_back(std::move(*units));
  }
  return needles;
}

// The six operations over a line array, into result's output and line counts.
void Operate(const std::vector<std::string>& lines, int operation, const HitsOf& hits_of,
             std::int16_t n, const LineEndOf& line_end, std::string_view prefix,
             ModelResult& result) {
  // Each kept line, with its line end appended.
  std::vector<std::string> kept;
  const auto keep = [&](const std::string& text, std::size_t i) {
    kept.push_back(text + line_end(i));
    // A line counts as changed only if its text differs; e.g. operation 3 on a line that is one
    // whole hit keeps it unchanged.
    if (text != lines[i]) ++result.lines_changed;
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    Hits hits;
    try {
      // Only operations 0 to 3 and 6 look at hits.
      if (operation <= 3 || operation == 6) hits = hits_of(line);
    } catch (const GaveUp&) {
      // A pattern giving up discards the whole result, counts included, in favour of a refusal
      // naming the 1-based line.
      result = {};
      result.refusal = "pattern too complex for line " + std::to_string(i + 1);
      return;
    }
    switch (operation) {
      // 0 keeps lines without hits, and 1 keeps those with hits.
      case 0:
        if (hits.empty()) keep(line, i);
        break;
      case 1:
        if (!hits.empty()) keep(line, i);
        break;
      // 2 cuts hits out, since their replacement is empty; 6 puts each hit's replacement in its
      // place.
      case 2:
      case 6: {
        std::string cut;
        std::size_t from = 0;
        for (const Hit& hit : hits) {
          cut += line.substr(from, hit.begin - from) + hit.replacement;
          from = hit.end;
        }
        keep(cut + line.substr(from), i);
        break;
      }
      // 3 keeps only the hits, joined with nothing between them, and drops lines that have none.
      case 3: {
        std::string joined;
        for (const Hit& hit : hits) joined += line.substr(hit.begin, hit.end - hit.begin);
        if (!hits.empty()) keep(joined, i);
        break;
      }
      // 4 drops line n, counting from 1; an n below 1 drops nothing.
      case 4:
        if (n < 1 || i + 1 != static_cast<std::size_t>(n)) keep(line, i);
        break;
      // 5 drops empty lines. A line holding only a CR before its LF is empty too, because the
      // split has already removed that CR.
      case 5:
        if (!line.empty()) keep(line, i);
        break;
    }
  }
  result.lines_read = lines.size();
  // Every line not kept counts as removed.
  result.lines_removed = lines.size() - kept.size();
  // With nothing kept, output is not set, even when there is a prefix.
  if (kept.empty()) return;
  // The prefix is the file's mark or signature, put back in front.
  std::string output(prefix);
  for (const std::string& line : kept) output += line;
  result.output = std::move(output);
}

// UTF-16 text of one byte order, without its mark and without a last byte that completes
// no unit.
class Utf16Model {
 public:
  Utf16Model(std::string_view content, bool big_endian)
      : content_(content), big_endian_(big_endian) {}

  std::uint16_t UnitAt(const std::string& text, std::size_t at) const {
    const auto first = static_cast<unsigned char>(text[at]);
    const auto second = static_cast<unsigned char>(text[at + 1]);
    // The caller must ensure at + 1 lies inside text.
    return static_cast<std::uint16_t>(big_endian_ ? first << 8 | second : second << 8 | first);
  }

  std::string UnitBytes(std::uint16_t unit) const {
    const auto high = static_cast<char>(unit >> 8);
    const auto low = static_cast<char>(unit & 0xFF);
    return big_endian_ ? std::string{high, low} : std::string{low, high};
  }

  // The lines, and the bytes of the line end each had.
  std::vector<std::string> Lines(std::vector<std::string>* ends) const {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Steps over whole units; content_ is given an even size, so at + 1 stays in range.
    for (std::size_t at = 0; at < content_.size(); at += 2) {
      if (UnitAt(content_, at) != 0x0A) continue;
      std::size_t content_end = at;
      // A CR unit right before the LF, within the same line, belongs to the line end.
      if (at >= start + 2 && UnitAt(content_, at - 2) == 0x0D) content_end -= 2;
      lines.push_back(content_.substr(start, content_end - start));
      ends->push_back(content_.substr(content_end, at + 2 - content_end));
      start = at + 2;
    }
    // Text after the last LF, or an empty content, becomes one more line with an empty end. So
    // content that ends in an LF gets no extra empty line.
    if (start < content_.size() || lines.empty()) {
      lines.push_back(content_.substr(start));
      ends->emplace_back();
    }
    return lines;
  }

  DecodedLine Decoded(const std::string& line) const {
    DecodedLine decoded;
    for (std::size_t at = 0; at < line.size();) {
      const std::uint16_t unit = UnitAt(line, at);
      // A lead unit followed by a trail unit makes one supplementary code point spanning four
      // bytes. Any other unit, a lone surrogate included, stands alone.
      if (U16_IS_LEAD(unit) && at + 4 <= line.size() && U16_IS_TRAIL(UnitAt(line, at + 2))) {
        AppendDecoded(decoded, U16_GET_SUPPLEMENTARY(unit, UnitAt(line, at + 2)), at);
        at += 4;
      } else {
        AppendDecoded(decoded, unit, at);
        at += 2;
      }
    }
    decoded.source.push_back(line.size());
    return decoded;
  }

  Units UnitsOf(const std::string& line, bool fold) const {
    const auto folded = [fold](UChar32 c) { return fold ? u_foldCase(c, U_FOLD_CASE_DEFAULT) : c; };
    Units units;
    for (std::size_t at = 0; at < line.size();) {
      const std::uint16_t unit = UnitAt(line, at);
      // Pairs units exactly as Decoded does, giving each unit its 2- or 4-byte span.
      if (U16_IS_LEAD(unit) && at + 4 <= line.size() && U16_IS_TRAIL(UnitAt(line, at + 2))) {
        const UChar32 c = U16_GET_SUPPLEMENTARY(unit, UnitAt(line, at + 2));
        units.push_back({folded(c), at, at + 4});
        at += 4;
      } else {
        units.push_back({folded(unit), at, at + 2});
        at += 2;
      }
    }
    return units;
  }

 private:
  std::string content_;
  bool big_endian_;
};

// How many leading bytes the NUL check and the UTF-16 and UTF-32 tests look at.
constexpr std::size_t kWindow = std::size_t{256} * 1024;

// A code point a text file may hold.
bool IsTextCodePoint(UChar32 c) {
  if (c == '\t' || c == '\n' || c == '\f' || c == '\r') return true;
  return c >= 0x20 && (c < 0x7F || c > 0x9F) && !U_IS_SURROGATE(c) && c != 0xFFFE && c != 0xFFFF &&
         c <= 0x10FFFF;
}

std::vector<std::uint32_t> UnitsOfWidth(std::string_view bytes, std::size_t width,
                                        bool big_endian) {
  std::vector<std::uint32_t> units;
  // A trailing group shorter than width is left out.
  for (std::size_t at = 0; at + width <= bytes.size(); at += width) {
    std::uint32_t unit = 0;
    for (std::size_t k = 0; k < width; ++k) {
      const auto byte = static_cast<unsigned char>(bytes[at + k]);
      // Byte k goes where its byte order puts it; e.g. with width 2, bytes 0x61 0x00 give 0x0061
      // little endian and 0x6100 big endian.
      unit |= static_cast<std::uint32_t>(byte) << (8 * (big_endian ? width - 1 - k : k));
    }
    units.push_back(unit);
  }
  return units;
}

bool ReadsAsUtf16(std::string_view window, bool big_endian) {
  const std::vector<std::uint32_t> units = UnitsOfWidth(window, 2, big_endian);
  std::size_t latin = 0;
  std::size_t nul_low = 0;
  std::size_t line_feeds = 0;
  for (std::size_t i = 0; i < units.size(); ++i) {
    // A lead unit at the end of the window may have lost its trail to the cut, so the scan stops
    // there.
    if (U16_IS_LEAD(units[i]) && i + 1 == units.size()) break;
    if (U16_IS_LEAD(units[i]) && U16_IS_TRAIL(units[i + 1])) {
      ++i;
      continue;
    }
    // A single unit that is no text code point rules this reading out.
    if (!IsTextCodePoint(static_cast<UChar32>(units[i]))) return false;
    latin += units[i] < 0x100 ? 1 : 0;
    nul_low += (units[i] & 0xFF) == 0 ? 1 : 0;
    line_feeds += units[i] == '\n' ? 1 : 0;
  }
  // More units must lie below 0x100 than have a zero low byte. In addition, at least half the
  // units must lie below 0x100, or there must be two line feeds. E.g. 61 00 62 00 read little
  // endian gives 0x61 and 0x62: two latin units and no zero low byte, so true. Read big endian it
  // gives 0x6100 and 0x6200: no latin units, so false.
  return latin > nul_low && (2 * latin >= units.size() || line_feeds >= 2);
}

bool ReadsAsUtf32(std::string_view window, bool big_endian) {
  const std::vector<std::uint32_t> units = UnitsOfWidth(window, 4, big_endian);
  for (const std::uint32_t unit : units) {
    // Only code points below 0x40000 count, and any non-text unit rules UTF-32 out.
    if (unit >= 0x40000 || !IsTextCodePoint(static_cast<UChar32>(unit))) return false;
  }
  // A window under four bytes has no units and is not taken as UTF-32.
  return !units.empty();
}

ModelResult Refused(std::string refusal) {
  ModelResult result;
  result.refusal = std::move(refusal);
  return result;
}

// How a line's occurrences are found: by its units and the needles, or, when there are
// patterns, by its decoded text.
template <typename UnitsOfLine, typename DecodedOf>
HitsOf HitsFor(const Patterns* patterns, int operation, const Needles& needles,
               const ModelMatching& matching, const EncodeText& encode, UnitsOfLine units_of,
               DecodedOf decoded_of) {
  // Only operation 6 replaces; the other operations get empty replacements.
  const std::string* replacement = operation == 6 ? &matching.replacement : nullptr;
  if (patterns == nullptr) {
    // Without patterns, the replacement is encoded once and handed to every hit.
    const std::string bytes = replacement == nullptr ? "" : encode(*replacement);
    // needles is captured by reference, so it must outlive the returned function; the callers keep
    // it alive through Operate.
    return [&needles, units_of, bytes](const std::string& line) {
      Hits hits = Occurrences(units_of(line), needles);
      for (Hit& hit : hits) hit.replacement = bytes;
      return hits;
    };
  }
  // Only operations 0 and 1, which ask just whether a line has a hit, let an empty match count.
  const bool empty_matches = operation <= 1;
  return [patterns, empty_matches, replacement, encode, decoded_of](const std::string& line) {
    return patterns->HitsIn(decoded_of(line), empty_matches, replacement, encode);
  };
}

// The line end of kept line i: `fixed`, or with keep the one it had among `ends`.
LineEndOf LineEndFor(std::string_view line_ends, std::string fixed, std::vector<std::string> ends) {
  // ends has one entry per line, so any kept line's index is in range. Any line_ends value other
  // than keep gives the fixed end.
  if (line_ends == "keep") return [ends = std::move(ends)](std::size_t i) { return ends[i]; };
  return [fixed = std::move(fixed)](std::size_t) { return fixed; };
}

ModelResult Utf16Output(std::string_view bytes, bool big_endian, std::size_t mark_size,
                        int operation, const std::vector<std::string>& conditions, bool fold,
                        const Patterns* patterns, const ModelMatching& matching, std::int16_t n,
                        std::string_view line_ends) {
  // A last byte that completes no unit is no text; it ends any output.
  const std::string_view text = bytes.substr(mark_size);
  // text.size() & ~1 rounds down to even; e.g. 7 bytes leave byte 6 as the lone byte, and 8 bytes
  // leave none.
  const std::string_view lone_byte = text.substr(text.size() & ~std::size_t{1});
  const Utf16Model model(text.substr(0, text.size() - lone_byte.size()), big_endian);
  const Needles needles = NeedlesOf(conditions, [fold](const std::string& condition) {
    const Units units = Utf8Units(condition, fold);
    // A condition that is not valid UTF-8 cannot be found in UTF-16 text and is dropped.
    const bool valid =
        std::all_of(units.begin(), units.end(), [](const Unit& unit) { return unit.folded >= 0; });
    return valid ? std::optional(units) : std::nullopt;
  });
  const std::string lf = model.UnitBytes(0x0A);
  std::vector<std::string> ends;
  const std::vector<std::string> lines = model.Lines(&ends);
  ModelResult result;
  Operate(
      lines, operation,
      HitsFor(
          patterns, operation, needles, matching,
          [&](const std::string& utf8) {
            std::string encoded;
            const auto* units = reinterpret_cast<const std::uint8_t*>(utf8.data());
            const auto length = static_cast<std::int32_t>(utf8.size());
            for (std::int32_t i = 0; i < length;) {
              UChar32 c;
              U8_NEXT(units, i, length, c);
              // Ill-formed UTF-8 is skipped, and a code point above U+FFFF becomes a surrogate
              // pair.
              if (c < 0) continue;
              if (c > 0xFFFF) {
                encoded += model.UnitBytes(U16_LEAD(c)) + model.UnitBytes(U16_TRAIL(c));
              } else {
                encoded += model.UnitBytes(static_cast<std::uint16_t>(c));
              }
            }
            return encoded;
          },
          [&](const std::string& line) { return model.UnitsOf(line, fold); },
          [&](const std::string& line) { return model.Decoded(line); }),
      n,
      LineEndFor(line_ends, line_ends == "lf" ? lf : model.UnitBytes(0x0D) + lf, std::move(ends)),
      bytes.substr(0, mark_size), result);
  if (result.output) result.output->append(lone_byte);
  return result;
}

}  // namespace

std::vector<std::string> ModelLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::string line;
  for (const char c : bytes) {
    if (c != '\n') {
      line.push_back(c);
      continue;
    }
    // One CR before each LF is dropped, so both CR LF and LF end a line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    line.clear();
  }
  // A last piece without an LF is a line, and an empty input is one empty line. E.g. a\n gives
  // [a], \n gives [""], and a\nb gives [a, b].
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

std::vector<std::string> ModelLineEnds(std::string_view bytes) {
  std::vector<std::string> ends;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    if (bytes[at] != '\n') continue;
    // Each LF contributes its end, together with the CR if one comes right before it.
    ends.push_back(at > 0 && bytes[at - 1] == '\r' ? "\r\n" : "\n");
  }
  // An unterminated last line gets an empty end, so ends and ModelLines have the same count; e.g.
  // a\r\nb gives [\r\n, ""].
  if (ModelLines(bytes).size() > ends.size()) ends.emplace_back();
  return ends;
}

ModelResult ModelOutput(std::string_view bytes, int operation, std::string_view condition,
                        std::int16_t n, std::string_view encoding, std::string_view legacy,
                        bool binary_as_bytes, std::string_view line_ends,
                        const ModelMatching& matching) {
  using namespace std::string_view_literals;
  // The main condition comes first, then the extra ones; with patterns, this is also the order in
  // which ties between patterns are settled.
  std::vector<std::string> conditions{std::string(condition)};
  conditions.insert(conditions.end(), matching.more_conditions.begin(),
                    matching.more_conditions.end());
  const bool fold = !matching.case_sensitive;
  std::optional<Patterns> compiled;
  // Patterns compile before the encoding is looked at, so a bad pattern throws even for a file
  // that is refused later.
  if (matching.patterns) compiled.emplace(conditions, fold);
  const Patterns* patterns = compiled ? &*compiled : nullptr;
  const auto starts_with = [&](std::string_view start) { return bytes.starts_with(start); };
  // The UTF-32 little-endian mark begins with the UTF-16 one, so it has to be checked first.
  if (starts_with("\0\0\xFE\xFF"sv) || starts_with("\xFF\xFE\0\0"sv)) {
    return Refused("UTF-32 text is not supported");
  }
  if (starts_with("\xFF\xFE"sv) || starts_with("\xFE\xFF"sv)) {
    // FE FF marks big endian and FF FE little endian; the 2-byte mark becomes the prefix.
    return Utf16Output(bytes, bytes[0] == '\xFE', 2, operation, conditions, fold, patterns,
                       matching, n, line_ends);
  }
  const std::string_view window = bytes.substr(0, kWindow);
  // binary_as_bytes skips this detection, so the bytes go on as UTF-8 or single-byte text.
  if (!binary_as_bytes && window.find('\0') != std::string_view::npos) {
    // Little endian is tried before big endian.
    for (const bool big_endian : {false, true}) {
      if (ReadsAsUtf16(window, big_endian)) {
        return Utf16Output(bytes, big_endian, 0, operation, conditions, fold, patterns, matching, n,
                           line_ends);
      }
    }
    if (ReadsAsUtf32(window, false) || ReadsAsUtf32(window, true)) {
      return Refused("UTF-32 text is not supported");
    }
    return Refused("Binary file: not processed");
  }

  std::string page(encoding);
  // auto takes UTF-8 only when the whole file is valid UTF-8, not just the window.
  if (page == "auto") page = IsValidUtf8(bytes) ? "utf-8" : std::string(legacy);
  ModelResult result;
  // Only UTF-8 text can carry the EF BB BF signature, which is kept out of the lines and put back
  // as the prefix.
  const std::size_t signature_size = page == "utf-8" && starts_with("\xEF\xBB\xBF"sv) ? 3 : 0;
  const std::string_view signature = bytes.substr(0, signature_size);
  const std::string_view text = bytes.substr(signature_size);
  const std::vector<std::string> lines = ModelLines(text);
  // Line ends come from the text after the signature, so their indexes match the lines.
  const LineEndOf line_end =
      LineEndFor(line_ends, line_ends == "lf" ? "\n" : "\r\n", ModelLineEnds(text));
  if (page == "utf-8") {
    // ASCII conditions fold ASCII letters only, as 8-bit text.
    bool ascii = true;
    for (const std::string& condition_text : conditions) {
      for (const char c : condition_text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    }
    const UnitsOf units_of = [ascii, fold](const std::string& line) {
      // If any condition is non-ASCII, lines are compared with full Unicode folding, and each
      // ill-formed byte is a unit of its own.
      if (!ascii) return Utf8Units(line, fold);
      Units units;
      for (std::size_t i = 0; i < line.size(); ++i) {
        const auto byte = static_cast<unsigned char>(line[i]);
        // Otherwise each byte is a unit, so even ill-formed bytes in a line stand as they are.
        units.push_back({fold ? FoldAscii(byte) : byte, i, i + 1});
      }
      return units;
    };
    const Needles needles = NeedlesOf(conditions, [&](const std::string& condition_text) {
      return std::optional(units_of(condition_text));
    });
    // The line is already UTF-8, so each byte maps to its own offset, plus one entry for the end.
    const auto decoded_of = [](const std::string& line) {
      DecodedLine decoded{line, {}};
      for (std::size_t at = 0; at <= line.size(); ++at) decoded.source.push_back(at);
      return decoded;
    };
    const EncodeText as_it_stands = [](const std::string& utf8) { return utf8; };
    Operate(lines, operation,
            HitsFor(patterns, operation, needles, matching, as_it_stands, units_of, decoded_of), n,
            line_end, signature, result);
    return result;
  }

  const SingleBytePage& code_page = PageNamed(page);
  if (operation == 6) {
    // Every code point of the replacement needs a byte in the page. Otherwise the whole run is
    // refused, naming the first one that lacks a byte.
    for (const Unit& unit : Utf8Units(matching.replacement, false)) {
      if (code_page.ByteOf(unit.folded)) continue;
      char name[64];
      std::snprintf(name, sizeof name, "'%s' (U+%04X)",
                    matching.replacement.substr(unit.begin, unit.end - unit.begin).c_str(),
                    static_cast<unsigned>(unit.folded));
      return Refused(std::string("the replacement text's ") + name +
                     " has no byte in the file's code page");
    }
  }
  const Needles needles =
      NeedlesOf(conditions, [&](const std::string& condition_text) -> std::optional<Units> {
        std::string encoded;
        for (const Unit& unit : Utf8Units(condition_text, false)) {
          const std::optional<unsigned char> byte =
              unit.folded < 0 ? std::nullopt : code_page.ByteOf(unit.folded);
          // A condition with a character the page lacks cannot occur in the file and is dropped.
          if (!byte) return std::nullopt;
          encoded.push_back(static_cast<char>(*byte));
        }
        // The condition is encoded into page bytes first, then folded by the page's own table,
        // just like the lines.
        return code_page.UnitsOf(encoded, fold);
      });
  // Single-byte text has no signature, so its prefix is empty.
  Operate(lines, operation,
          HitsFor(
              patterns, operation, needles, matching,
              [&](const std::string& utf8) {
                std::string encoded;
                for (const Unit& unit : Utf8Units(utf8, false)) {
                  const std::optional<unsigned char> byte =
                      unit.folded < 0 ? std::nullopt : code_page.ByteOf(unit.folded);
                  // Characters without a byte are left out; for operation 6, the check above has
                  // already refused any such character in the replacement.
                  if (byte) encoded.push_back(static_cast<char>(*byte));
                }
                return encoded;
              },
              [&](const std::string& line) { return code_page.UnitsOf(line, fold); },
              [&](const std::string& line) { return code_page.Decoded(line); }),
          n, line_end, "", result);
  return result;
}

}  // namespace quendry::fuzz
