/*
 * Turns a JournalRecord into one line of space-parted words and back. The two paths go through
 * EscapeJournalText, so they never hold a space, and splitting on single spaces gives back exactly
 * the words written. ParseJournalRecord takes only fourteen words, reads each number whole with
 * from_chars (the mode in octal, as FormatJournalRecord writes it), and checks the kept name's
 * form against its kind.
 */
#include "fsio/journal_record.h"

#include <charconv>
#include <sstream>
#include <vector>

namespace quendry {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// A space is not plain, so an escaped word never holds one, and '%' is not plain, so in an escaped
// word it always starts an escape.
bool IsPlain(unsigned char byte) { return byte > ' ' && byte < 0x7f && byte != '%'; }

// Only upper-case digits, which are the only ones EscapeJournalText writes; anything else gives -1
// and the word is refused.
int HexValue(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  return -1;
}

// Two spaces in a row give an empty word, which then fails as a number or name; a single space at
// the very end adds no word.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  while (!line.empty()) {
    const std::size_t space = line.find(' ');
    words.push_back(line.substr(0, space));
    if (space == std::string_view::npos) break;
    line.remove_prefix(space + 1);
  }
  return words;
}

// Fails unless from_chars takes the whole word, so an empty word, leftover bytes or a value out of
// the type's range all refuse it.
template <typename Number>
bool ReadNumber(std::string_view word, Number& value, int base = 10) {
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, base);
  return error == std::errc() && end == word.data() + word.size();
}

// Reads what TimeText writes: "12.5" gives 12 seconds and 5 nanoseconds, the part after the dot
// being an integer, not a fraction.
bool ReadTime(std::string_view word, FileTime& time) {
  const std::size_t dot = word.find('.');
  return dot != std::string_view::npos && ReadNumber(word.substr(0, dot), time.seconds) &&
         ReadNumber(word.substr(dot + 1), time.nanoseconds);
}

const char* KeptWord(JournalRecord::Kept kept) {
  switch (kept) {
    case JournalRecord::Kept::kLink:
      return "link";
    case JournalRecord::Kept::kCopy:
      return "copy";
    case JournalRecord::Kept::kFarLink:
      return "far";
  }
  return "";
}

std::string TimeText(const FileTime& time) {
  return std::to_string(time.seconds) + '.' + std::to_string(time.nanoseconds);
}

}  // namespace

std::string EscapeJournalText(std::string_view text) {
  std::string word;
  word.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsPlain(byte)) {
      word.push_back(c);
    } else {
      word.push_back('%');
      // The high four bits, then the low four: a space comes out as %20 and '%' as %25.
      word.push_back(kHexDigits[byte >> 4]);
      word.push_back(kHexDigits[byte & 0xf]);
    }
  }
  return word;
}

std::optional<std::string> UnescapeJournalText(std::string_view word) {
  std::string text;
  text.reserve(word.size());
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (word[i] != '%') {
      if (!IsPlain(static_cast<unsigned char>(word[i]))) return std::nullopt;
      text.push_back(word[i]);
      continue;
    }
    // An escape needs two characters after the '%', so i + 2 must still lie inside the word.
    if (i + 2 >= word.size()) return std::nullopt;
    const int high = HexValue(word[i + 1]);
    const int low = HexValue(word[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    text.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return text;
}

std::string FormatJournalRecord(const JournalRecord& record) {
  std::ostringstream line;
  // std::dec after the mode puts the later numbers back in decimal.
  line << KeptWord(record.kept) << ' ' << EscapeJournalText(record.kept_name) << ' '
       << record.new_device << ' ' << record.new_inode << ' ' << record.new_size << ' '
       << TimeText(record.new_modified) << ' ' << record.old_device << ' ' << record.old_inode
       << ' ' << std::oct << record.old_mode << std::dec << ' ' << record.old_owner << ' '
       << record.old_group << ' ' << record.old_size << ' ' << TimeText(record.old_modified) << ' '
       << EscapeJournalText(record.path) << '\n';
  return line.str();
}

std::optional<JournalRecord> ParseJournalRecord(std::string_view line) {
  const std::vector<std::string_view> words = Words(line);
  // The kind, two escaped names and eleven numbers or times.
  if (words.size() != 14) return std::nullopt;
  JournalRecord record;
  if (words[0] == "link") {
    record.kept = JournalRecord::Kept::kLink;
  } else if (words[0] == "copy") {
    record.kept = JournalRecord::Kept::kCopy;
  } else if (words[0] == "far") {
    record.kept = JournalRecord::Kept::kFarLink;
  } else {
    return std::nullopt;
  }
  std::optional<std::string> kept_name = UnescapeJournalText(words[1]);
  std::optional<std::string> path = UnescapeJournalText(words[13]);
  // The kept file's name is a plain name of the run's folder, or for a far one a full path.
  const bool far = record.kept == JournalRecord::Kept::kFarLink;
  const bool kept_name_fits =
      kept_name && !kept_name->empty() &&
      (far ? kept_name->starts_with('/')
           : kept_name->find('/') == std::string::npos && *kept_name != "." && *kept_name != "..");
  // The path must be absolute; a record left half filled by a failed field is thrown away.
  if (!kept_name_fits || !path || !path->starts_with('/') ||
      !ReadNumber(words[2], record.new_device) || !ReadNumber(words[3], record.new_inode) ||
      !ReadNumber(words[4], record.new_size) || !ReadTime(words[5], record.new_modified) ||
      !ReadNumber(words[6], record.old_device) || !ReadNumber(words[7], record.old_inode) ||
      !ReadNumber(words[8], record.old_mode, 8) || !ReadNumber(words[9], record.old_owner) ||
      !ReadNumber(words[10], record.old_group) || !ReadNumber(words[11], record.old_size) ||
      !ReadTime(words[12], record.old_modified)) {
    return std::nullopt;
  }
  record.kept_name = std::move(*kept_name);
  record.path = std::move(*path);
  return record;
}

}  // namespace quendry
