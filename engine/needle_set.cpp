/*
 * Finds, among several folded condition texts, the leftmost occurrence, and among those starting
 * there the longest, using one Aho–Corasick automaton. The constructors fold each condition into
 * units, either bytes through a fold table or UTF-8 characters, and pass them to Build. Build
 * makes a trie and fills in every missing move breadth first from the longest suffix state. It
 * then renumbers the states so that hit states come last, and stores each state as an offset into
 * one flat table. Find reads bytes in four side-by-side parts, or reads code points one character
 * at a time. After the first hit, both read on so that a longer match with the same or an earlier
 * start can replace it.
 */
#include "engine/needle_set.h"

#include <algorithm>
#include <array>
#include <deque>
#include <optional>
#include <string_view>

#include "text/utf8.h"

namespace quendry {
namespace {

// Marks a trie move not made yet; the finished table uses 0, the root, for these instead.
constexpr std::uint32_t kNoState = 0xFFFFFFFF;
// Compared against folded units, so a needle is dropped when its folded form holds this unit.
constexpr std::int32_t kLineFeed = '\n';
// No UTF-8 unit is longer.
constexpr std::size_t kMaxUnitBytes = 4;

// True when no condition holds a byte of 0x80 or above; an empty list also counts as ASCII, so the
// constructor then chooses bytes.
bool IsAscii(const std::vector<std::string>& texts) {
  return std::all_of(texts.begin(), texts.end(), [](const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  });
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Decodes UTF-8 one unit at a time, folding each one; p advances by each unit's decoded length.
std::vector<std::int32_t> CodePointUnits(std::string_view utf8, LetterCase letter_case) {
  std::vector<std::int32_t> units;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto* end = p + utf8.size();
  while (p < end) {
    const Utf8Unit unit = DecodeUtf8(p, end);
    units.push_back(FoldedUnit(unit, p, letter_case));
    p += unit.length;
  }
  return units;
}

}  // namespace

// Code points are chosen only when the text is UTF-8 and some condition is not ASCII, so an
// all-ASCII set runs on bytes even in UTF-8 text.
NeedleSet::NeedleSet(const std::vector<std::string>& conditions_utf8, const CodePage& code_page,
                     LetterCase letter_case)
    : NeedleSet(code_page.is_utf8() && !IsAscii(conditions_utf8) ? Kind::kCodePoints : Kind::kBytes,
                letter_case) {
  std::vector<Units> needles;
  if (kind_ == Kind::kCodePoints) {
    for (const std::string& condition : conditions_utf8) {
      needles.push_back(CodePointUnits(condition, letter_case));
    }
    Build(needles, kMaxUnitBytes);
    return;
  }
  const FoldTable& fold_table = FoldTableFor(code_page, letter_case);
  for (const std::string& condition : conditions_utf8) {
    const std::optional<std::string> encoded = code_page.Encode(condition);
    // A condition the code page cannot encode gets no entry and so occurs nowhere.
    if (!encoded) continue;
    Units& units = needles.emplace_back();
    for (const char c : *encoded) units.push_back(fold_table[static_cast<unsigned char>(c)]);
  }
  Build(needles, 1);
  // This runs after Build, so for bytes the fold table's class for each of the 256 bytes
  // overwrites the ASCII classes that Build set through FoldedUnit.
  for (std::size_t byte = 0; byte < byte_class_.size(); ++byte) {
    byte_class_[byte] = ClassOf(fold_table[byte]);
  }
}

NeedleSet NeedleSet::ForUtf16(const std::vector<std::string>& conditions_utf8,
                              LetterCase letter_case) {
  NeedleSet set(Kind::kCodePoints, letter_case);
  std::vector<Units> needles;
  for (const std::string& condition : conditions_utf8) {
    // A condition that is not valid UTF-8 is left out and so occurs nowhere.
    if (IsValidUtf8(condition.data(), condition.data() + condition.size())) {
      needles.push_back(CodePointUnits(condition, letter_case));
    }
  }
  set.Build(needles, kMaxUnitBytes);
  return set;
}

std::uint32_t NeedleSet::ClassOf(std::int32_t unit) const {
  const auto found = unit_class_.find(unit);
  // Class 0 stands for every unit that no kept needle holds, so all such units move alike.
  return found == unit_class_.end() ? 0 : found->second;
}

void NeedleSet::Build(const std::vector<Units>& needles, std::size_t unit_bytes) {
  std::vector<const Units*> kept;
  for (const Units& needle : needles) {
    // No line holds a line feed.
    if (needle.empty() || std::find(needle.begin(), needle.end(), kLineFeed) != needle.end()) {
      continue;
    }
    kept.push_back(&needle);
    // Counts bytes, not units: a needle of 3 code points may take up to 12 bytes.
    max_length_ = std::max(max_length_, needle.size() * unit_bytes);
    for (const std::int32_t unit : needle) {
      // Classes are numbered from 1 in order of first appearance; try_emplace keeps a unit's first
      // class, so a repeated unit gets no new one.
      unit_class_.try_emplace(unit, static_cast<std::uint32_t>(unit_class_.size() + 1));
    }
  }
  // Class 0: every unit no needle holds.
  while ((std::size_t{1} << class_shift_) < unit_class_.size() + 1) ++class_shift_;
  // The row length is a power of two, so a state's offset ORed with a class indexes next_. For
  // example, 3 distinct units make 4 classes counting class 0, giving shift 2 and row 4; 4
  // distinct units need 5, giving shift 3 and row 8.
  const std::size_t row = std::size_t{1} << class_shift_;

  // The trie of the needles, state 0 its root.
  std::vector<std::uint32_t> child(row, kNoState);
  // depth counts the units on the path to each state; longest so far records only needles that end
  // exactly at that state, and 0 otherwise.
  std::vector<std::uint32_t> depth{0};
  std::vector<std::uint32_t> longest{0};
  for (const Units* needle : kept) {
    std::uint32_t state = 0;
    for (const std::int32_t unit : *needle) {
      const std::size_t move = state * row + ClassOf(unit);
      // Each new state appends one row of kNoState, keeping child sized to states times row.
      if (child[move] == kNoState) {
        child[move] = static_cast<std::uint32_t>(depth.size());
        depth.push_back(depth[state] + 1);
        longest.push_back(0);
        child.resize(child.size() + row, kNoState);
      }
      state = child[move];
    }
    // A duplicate needle ends at the same state and sets the same value.
    longest[state] = depth[state];
  }

  // Breadth first, every missing move becomes the move of the longest proper suffix
  // that is a state too, so reading the text never goes back.
  const std::size_t states = depth.size();
  // moves starts at 0, so any class the root has no child for leads back to the root.
  std::vector<std::uint32_t> moves(states * row, 0);
  std::vector<std::uint32_t> suffix(states, 0);
  std::deque<std::uint32_t> queue;
  // The root's children get their moves directly, and their suffix stays 0, the root.
  for (std::size_t unit_class = 0; unit_class < row; ++unit_class) {
    const std::uint32_t next = child[unit_class];
    if (next == kNoState) continue;
    moves[unit_class] = next;
    queue.push_back(next);
  }
  while (!queue.empty()) {
    const std::uint32_t state = queue.front();
    queue.pop_front();
    // A state's suffix is shallower, so breadth-first order has already settled its longest value;
    // taking it picks up a needle that ends inside this state's text, as bc does inside abc.
    longest[state] = std::max(longest[state], longest[suffix[state]]);
    for (std::size_t unit_class = 0; unit_class < row; ++unit_class) {
      const std::uint32_t next = child[state * row + unit_class];
      // The suffix state is shallower and its row of moves is complete, so fallback is final; for
      // a real child it is also that child's suffix state.
      const std::uint32_t fallback = moves[suffix[state] * row + unit_class];
      if (next == kNoState) {
        moves[state * row + unit_class] = fallback;
        continue;
      }
      moves[state * row + unit_class] = next;
      suffix[next] = fallback;
      queue.push_back(next);
    }
  }

  // States where some needle ends come last, so one comparison tells a hit.
  std::vector<std::uint32_t> order(states);
  for (std::uint32_t state = 0; state < states; ++state) order[state] = state;
  // The root keeps place 0: empty needles were dropped, so longest[0] is 0 and the partition is
  // stable.
  std::stable_partition(order.begin(), order.end(),
                        [&](std::uint32_t state) { return longest[state] == 0; });
  std::vector<std::uint32_t> renumbered(states);
  for (std::uint32_t place = 0; place < states; ++place) renumbered[order[place]] = place;
  next_.assign(states * row, 0);
  depth_.assign(states, 0);
  longest_ending_.assign(states, 0);
  for (std::uint32_t state = 0; state < states; ++state) {
    const std::uint32_t place = renumbered[state];
    depth_[place] = depth[state];
    longest_ending_[place] = longest[state];
    for (std::size_t unit_class = 0; unit_class < row; ++unit_class) {
      // Stored already shifted, so Step indexes with offset | class and needs no multiplication,
      // since every class is below row.
      next_[place * row + unit_class] = renumbered[moves[state * row + unit_class]] << class_shift_;
    }
  }
  // With no kept needle, find_if reaches the end and the offset lies past every state; Find
  // returns before searching in that case.
  const auto first_hit_state = static_cast<std::uint32_t>(
      std::find_if(order.begin(), order.end(),
                   [&](std::uint32_t state) { return longest[state] != 0; }) -
      order.begin());
  first_hit_offset_ = first_hit_state << class_shift_;

  // For code points, ASCII bytes are classed here so they need no decoding; for bytes, the
  // constructor overwrites these entries afterward.
  for (std::size_t byte = 0; byte < 0x80; ++byte) {
    const auto ascii = static_cast<unsigned char>(byte);
    byte_class_[byte] = ClassOf(FoldedUnit({ascii, 1}, &ascii, letter_case_));
  }
}

TextMatcher::Hit NeedleSet::SettleBytes(std::uint32_t offset, const unsigned char* p,
                                        const unsigned char* end) const {
  // Reading continues while the current partial match began at or before best_begin, because it
  // could still end as an occurrence with the same or an earlier start; the <= lets an equal start
  // with a later end win. For example, with needles ab and abc in abcd: after b the best is [0,2);
  // c reaches abc with depth 3, and 3-3=0, so the best becomes [0,3); d returns to depth 0, 4 > 0,
  // and reading stops.
  const unsigned char* best_begin = p - LongestEndingAt(offset);
  const unsigned char* best_end = p;
  // A needle that starts no later may still end further on, while the state reaches back
  // that far.
  while (p < end && p - DepthAt(offset) <= best_begin) {
    offset = Step(offset, byte_class_[*p++]);
    if (offset >= first_hit_offset_ && p - LongestEndingAt(offset) <= best_begin) {
      best_begin = p - LongestEndingAt(offset);
      best_end = p;
    }
  }
  return {reinterpret_cast<const char*>(best_begin), reinterpret_cast<const char*>(best_end)};
}

// Handles the text left after the four-lane parts, or all of it when parts would be under 16
// bytes; the first hit state hands off to SettleBytes.
TextMatcher::Hit NeedleSet::FindBytesInOneLane(const unsigned char* from,
                                               const unsigned char* end) const {
  std::uint32_t offset = 0;
  for (const unsigned char* p = from; p < end;) {
    offset = Step(offset, byte_class_[*p++]);
    if (offset >= first_hit_offset_) return SettleBytes(offset, p, end);
  }
  return {};
}

TextMatcher::Hit NeedleSet::FinishPart(std::uint32_t offset, const unsigned char* p,
                                       const unsigned char* part_end,
                                       const unsigned char* end) const {
  // On to the part's end: an occurrence that ends in it starts in it.
  while (p < part_end) {
    offset = Step(offset, byte_class_[*p++]);
    if (offset >= first_hit_offset_) return SettleBytes(offset, p, end);
  }
  // Past it, while some occurrence may yet start in it.
  while (p < end && p - DepthAt(offset) < part_end) {
    offset = Step(offset, byte_class_[*p++]);
    // Only a start before part_end belongs to this part; a later start is the next lane's to find.
    if (offset >= first_hit_offset_ && p - LongestEndingAt(offset) < part_end) {
      return SettleBytes(offset, p, end);
    }
  }
  return {};
}

TextMatcher::Hit NeedleSet::FindBytes(const unsigned char* from, const unsigned char* end) const {
  // Each move waits for the one before, so one automaton reads a byte per table load.
  // Four read four parts of the text side by side, their states in registers; each starts
  // with nothing matched at its part's start, which finds every occurrence starting in
  // the part.
  constexpr std::size_t kMostPart = 256;
  constexpr std::size_t kLeastPart = 16;
  const std::uint32_t hit_from = first_hit_offset_;
  const unsigned char* p = from;
  for (;;) {
    // Parts as long as the text allows, up to the most: a hit ends the search early.
    const std::size_t part = std::min(kMostPart, static_cast<std::size_t>(end - p) / 4);
    // For example, 100 bytes left give parts of 25 starting at 0, 25, 50 and 75; 60 bytes left
    // give 15, which is below 16, so the rest goes to one lane.
    if (part < kLeastPart) break;
    const unsigned char* const starts[4] = {p, p + part, p + 2 * part, p + 3 * part};
    std::uint32_t offsets[4] = {0, 0, 0, 0};
    std::uint32_t o0 = 0, o1 = 0, o2 = 0, o3 = 0;
    std::size_t at = 0;
    for (; at < part; ++at) {
      o0 = Step(o0, byte_class_[starts[0][at]]);
      o1 = Step(o1, byte_class_[starts[1][at]]);
      o2 = Step(o2, byte_class_[starts[2][at]]);
      o3 = Step(o3, byte_class_[starts[3][at]]);
      // The bitwise | evaluates all four comparisons without short-circuiting; at is advanced
      // before the break so that starts[lane] + at is the byte after the one just read, as after a
      // full pass.
      if ((o0 >= hit_from) | (o1 >= hit_from) | (o2 >= hit_from) | (o3 >= hit_from)) [[unlikely]] {
        ++at;
        break;
      }
    }
    offsets[0] = o0;
    offsets[1] = o1;
    offsets[2] = o2;
    offsets[3] = o3;
    // The leftmost part with an occurrence starting in it holds the answer; parts before
    // one that stopped early read on alone.
    for (std::size_t lane = 0; lane < 4; ++lane) {
      const unsigned char* part_end = starts[lane] + part;
      // A lane already in a hit state settles from where it stopped; any other lane reads the rest
      // of its part and past it, so an earlier part's occurrence is always tried before a later
      // one's.
      const Hit hit = offsets[lane] >= hit_from
                          ? SettleBytes(offsets[lane], starts[lane] + at, end)
                          : FinishPart(offsets[lane], starts[lane] + at, part_end, end);
      if (hit.begin != nullptr) return hit;
    }
    // States restart at 0 each round; an occurrence that starts in this round's last part and
    // crosses into the next is found by lane 3 reading past its part end in FinishPart.
    p += 4 * part;
  }
  return FindBytesInOneLane(p, end);
}

TextMatcher::Hit NeedleSet::FindCodePoints(const unsigned char* from,
                                           const unsigned char* end) const {
  // No occurrence starts inside a character.
  const unsigned char* p = from;
  while (p < end && IsContinuation(*p)) ++p;
  // Kept so that the end of the chosen match can be walked back to its start, below.
  const unsigned char* const first = p;
  std::size_t units = 0;  // read from first
  std::uint32_t offset = 0;
  const auto step = [&] {
    std::uint32_t unit_class = 0;
    // An ASCII byte takes its class from byte_class_ without decoding; any other byte is decoded,
    // folded and looked up, giving class 0 when no needle holds that unit.
    if (*p < 0x80) {
      unit_class = byte_class_[*p++];
    } else {
      const Utf8Unit unit = DecodeUtf8(p, end);
      unit_class = ClassOf(FoldedUnit(unit, p, letter_case_));
      p += unit.length;
    }
    ++units;
    offset = Step(offset, unit_class);
  };
  while (p < end) {
    step();
    if (offset >= first_hit_offset_) break;
  }
  if (offset < first_hit_offset_) return {};
  std::size_t best_length = LongestEndingAt(offset);
  // Starts and lengths count units rather than bytes because characters differ in length; the
  // settle rule is the same as in SettleBytes.
  std::size_t best_start = units - best_length;
  const unsigned char* best_end = p;
  while (p < end && units - DepthAt(offset) <= best_start) {
    step();
    if (offset >= first_hit_offset_ && units - LongestEndingAt(offset) <= best_start) {
      best_length = LongestEndingAt(offset);
      best_start = units - best_length;
      best_end = p;
    }
  }
  const unsigned char* best_begin = best_end;
  // Steps back from best_end one UTF-8 unit per matched unit, turning the unit count into the byte
  // where the occurrence begins.
  for (std::size_t unit = 0; unit < best_length; ++unit) {
    best_begin = StartOfUtf8UnitEndingAt(first, best_begin, end);
  }
  return {reinterpret_cast<const char*>(best_begin), reinterpret_cast<const char*>(best_end)};
}

TextMatcher::Hit NeedleSet::Find(const char* from, const char* end) const {
  const auto* p = reinterpret_cast<const unsigned char*>(from);
  const auto* stop = reinterpret_cast<const unsigned char*>(end);
  if (depth_.size() == 1) return {};  // no needle, only the start state
  return kind_ == Kind::kBytes ? FindBytes(p, stop) : FindCodePoints(p, stop);
}

}  // namespace quendry
