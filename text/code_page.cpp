/*
 * Builds and caches CodePage objects from ICU converter names, and converts UTF-8 text into a
 * page's bytes. Named opens an ICU converter, keeps UTF-8 as it is and refuses other multi-byte
 * encodings. For a single-byte page it reads each byte's character from ICU and derives three
 * things from them: the reverse lookup, the case-fold table and whether ASCII conditions match as
 * they do in UTF-8. Pages live for the rest of the program in a map guarded by a mutex, so the
 * references handed out stay valid. Encode then maps text through the reverse lookup one character
 * at a time.
 */
#include "text/code_page.h"

#include <unicode/uchar.h>
#include <unicode/ucnv_err.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "text/icu_converter.h"
#include "text/utf8.h"

namespace quendry {
namespace {

constexpr std::int32_t kUnmapped = -1;

// Lower-cases A to Z and maps every other byte to itself. It is UTF-8's fold table and the
// starting point of every single-byte page's table.
FoldTable AsciiFoldTable() {
  FoldTable table;
  for (int byte = 0; byte < 256; ++byte) {
    table[static_cast<std::size_t>(byte)] =
        static_cast<unsigned char>(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte);
  }
  return table;
}

// The characters of converter names. ICU would read what follows a comma as options, and
// would pass over spaces.
bool IsConverterName(const std::string& name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("-_.:+").find(c) != std::string_view::npos;
  });
}

IcuConverter OpenConverter(const std::string& name) {
  // A name with any other character is refused before ICU sees it. A comma therefore cannot slip
  // options in, and spaces cannot be silently skipped.
  IcuConverter converter = IsConverterName(name) ? OpenIcuConverter(name) : nullptr;
  if (converter == nullptr) {
    throw std::invalid_argument("Unknown encoding \"" + name + "\"");
  }
  return converter;
}

// The character each byte stands for, or kUnmapped.
std::array<std::int32_t, 256> CodePointsOfBytes(UConverter* converter) {
  UErrorCode status = U_ZERO_ERROR;
  // With the stop callback, a byte that has no mapping reports an error instead of yielding a
  // substitution character, so it can be told apart from a real character.
  ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  std::array<std::int32_t, 256> code_points;
  for (int byte = 0; byte < 256; ++byte) {
    const char source = static_cast<char>(byte);
    UChar units[4];
    status = U_ZERO_ERROR;
    // Each byte is converted on its own. An error, more than one UTF-16 unit or a surrogate marks
    // the byte unmapped, so every value kept is a single BMP character.
    const int32_t length = ucnv_toUChars(converter, units, 4, &source, 1, &status);
    code_points[static_cast<std::size_t>(byte)] =
        (U_SUCCESS(status) && length == 1 && !U16_IS_SURROGATE(units[0])) ? units[0] : kUnmapped;
  }
  return code_points;
}

}  // namespace

CodePage::CodePage(std::string name, bool is_utf8)
    : name_(std::move(name)), is_utf8_(is_utf8), fold_table_(AsciiFoldTable()) {}

const CodePage& CodePage::Named(std::string_view name) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<CodePage>, std::less<>> pages;
  const std::lock_guard lock(mutex);
  // The cache is keyed by the spelling asked for, so different spellings of one encoding get
  // separate entries; each entry is built once.
  if (auto found = pages.find(name); found != pages.end()) return *found->second;

  const std::string requested(name);
  IcuConverter converter = OpenConverter(requested);
  UErrorCode status = U_ZERO_ERROR;
  // The page carries ICU's canonical name, not the caller's spelling.
  std::string canonical = ucnv_getName(converter.get(), &status);
  std::unique_ptr<CodePage> page;
  if (ucnv_getType(converter.get()) == UCNV_UTF8) {
    page = std::make_unique<CodePage>(std::move(canonical), true);
  } else if (ucnv_getMaxCharSize(converter.get()) == 1) {
    page = std::make_unique<CodePage>(std::move(canonical), false);
    page->BuildSingleByteTables(requested);
  } else {
    throw std::invalid_argument("Unsupported encoding \"" + requested +
                                "\": only UTF-8 and single-byte code pages can be used");
  }
  // Inserted while the lock is still held, so the first page built under a name is the one every
  // caller gets.
  return *pages.emplace(requested, std::move(page)).first->second;
}

const CodePage& CodePage::Utf8() {
  // Resolved on the first call only; later calls skip both the lock and the map.
  static const CodePage& utf8 = Named("UTF-8");
  return utf8;
}

void CodePage::BuildSingleByteTables(std::string_view icu_name) {
  const IcuConverter converter = OpenConverter(std::string(icu_name));
  const std::array<std::int32_t, 256> code_points = CodePointsOfBytes(converter.get());
  code_points_ = code_points;
  // Lines end at the byte LF, and the condition's ASCII letters are matched as ASCII bytes.
  // Control characters other than line ends and tabs may differ (the DOS code pages).
  for (std::size_t byte = 0; byte < 0x80; ++byte) {
    // Tab, LF, CR and printable ASCII must decode to themselves, or line splitting and ASCII
    // matching would misread the text. Other controls may differ.
    const bool text = byte == '\t' || byte == '\n' || byte == '\r' || (byte >= ' ' && byte < 0x7f);
    if (text && code_points[byte] != static_cast<std::int32_t>(byte)) {
      throw std::invalid_argument("Unsupported encoding \"" + std::string(icu_name) +
                                  "\": its text bytes are not those of ASCII");
    }
  }
  for (int byte = 255; byte >= 0; --byte) {
    // Going down, the lowest byte of a character is the one that stays.
    if (code_points[static_cast<std::size_t>(byte)] != kUnmapped) {
      byte_of_code_point_.emplace_back(code_points[static_cast<std::size_t>(byte)],
                                       static_cast<unsigned char>(byte));
    }
  }
  // Sorting by character and collapsing duplicates leaves one byte per character, which is what
  // the binary search in ByteOf needs.
  std::stable_sort(byte_of_code_point_.begin(), byte_of_code_point_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  byte_of_code_point_.erase(
      std::unique(byte_of_code_point_.begin(), byte_of_code_point_.end(),
                  [](const auto& a, const auto& b) { return a.first == b.first; }),
      byte_of_code_point_.end());

  for (int byte = 0; byte < 256; ++byte) {
    const std::int32_t code_point = code_points[static_cast<std::size_t>(byte)];
    // Depends on byte_of_code_point_ being complete and sorted, so it must follow the step above.
    // Each byte's character is case-folded and mapped back to a byte. An unmapped byte, or a fold
    // result that has no byte here, leaves the byte folding to itself. For example, in a page
    // where 0xC0 is À and 0xE0 is à, 0xC0 folds to 0xE0.
    const auto folded = code_point == kUnmapped
                            ? std::nullopt
                            : ByteOf(u_foldCase(code_point, U_FOLD_CASE_DEFAULT));
    fold_table_[static_cast<std::size_t>(byte)] = folded.value_or(static_cast<unsigned char>(byte));
  }

  const FoldTable ascii = AsciiFoldTable();
  // Any ASCII byte that decodes to some other character clears the flag, and both checks stop once
  // it is false.
  for (std::size_t byte = 0; byte < 0x80 && matches_ascii_like_utf8_; ++byte) {
    matches_ascii_like_utf8_ = code_points[byte] == static_cast<std::int32_t>(byte);
  }
  // Every byte must fold equal to an ASCII byte exactly when ASCII-only folding says so. For
  // example, a non-ASCII byte whose character folds to the same byte as 'k' clears the flag.
  for (std::size_t byte = 0; byte < 256 && matches_ascii_like_utf8_; ++byte) {
    for (std::size_t ascii_byte = 0; ascii_byte < 0x80; ++ascii_byte) {
      const bool here = fold_table_[byte] == fold_table_[ascii_byte];
      const bool in_utf8 = ascii[byte] == ascii[ascii_byte];
      if (here != in_utf8) {
        matches_ascii_like_utf8_ = false;
        break;
      }
    }
  }
}

std::optional<unsigned char> CodePage::ByteOf(std::int32_t code_point) const {
  // Binary search over the pairs sorted by character; a character with no entry gives nothing.
  const auto found =
      std::lower_bound(byte_of_code_point_.begin(), byte_of_code_point_.end(), code_point,
                       [](const auto& entry, std::int32_t value) { return entry.first < value; });
  if (found == byte_of_code_point_.end() || found->first != code_point) return std::nullopt;
  return found->second;
}

std::optional<std::string> CodePage::Encode(std::string_view utf8) const {
  // UTF-8 text is returned unchanged and is not checked for validity.
  if (is_utf8_) return std::string(utf8);
  std::string encoded;
  encoded.reserve(utf8.size());
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto* end = p + utf8.size();
  while (p < end) {
    const Utf8Unit unit = DecodeUtf8(p, end);
    // Invalid UTF-8 anywhere empties the whole result, and so does a character with no byte here;
    // no partial text is returned.
    if (unit.code_point < 0) return std::nullopt;
    const std::optional<unsigned char> byte = ByteOf(unit.code_point);
    if (!byte) return std::nullopt;
    encoded.push_back(static_cast<char>(*byte));
    p += unit.length;
  }
  return encoded;
}

}  // namespace quendry
