#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quendry {

// For each byte, the byte its character folds to for caseless matching.
using FoldTable = std::array<unsigned char, 256>;

// A text encoding files can be matched in: UTF-8 or a single-byte code page. Built once
// per name and shared by every thread.
class CodePage {
 public:
  // The code page an ICU converter name stands for. Throws std::invalid_argument naming
  // it when the name is unknown or names a multi-byte encoding other than UTF-8.
  static const CodePage& Named(std::string_view name);
  static const CodePage& Utf8();

  const std::string& name() const { return name_; }
  bool is_utf8() const { return is_utf8_; }

  // UTF-8: only ASCII letters fold; other bytes stand for themselves.
  const FoldTable& fold_table() const { return fold_table_; }

  // The bytes of a UTF-8 text in this encoding, or nothing when some character has no
  // byte here. UTF-8 text is taken as it stands.
  std::optional<std::string> Encode(std::string_view utf8) const;

  // The character a byte of a single-byte code page stands for, or -1 when it stands for
  // none. Not for UTF-8.
  std::int32_t CodePointOf(unsigned char byte) const { return code_points_[byte]; }

  // Whether an ASCII condition text finds exactly the same occurrences here as in UTF-8
  // text: ASCII stays ASCII and no other byte folds into it.
  bool matches_ascii_like_utf8() const { return matches_ascii_like_utf8_; }

  CodePage(std::string name, bool is_utf8);  // use Named

 private:
  void BuildSingleByteTables(std::string_view icu_name);
  std::optional<unsigned char> ByteOf(std::int32_t code_point) const;

  std::string name_;
  bool is_utf8_;
  FoldTable fold_table_;
  std::vector<std::pair<std::int32_t, unsigned char>> byte_of_code_point_;  // sorted
  std::array<std::int32_t, 256> code_points_{};
  bool matches_ascii_like_utf8_ = true;
};

}  // namespace quendry
