#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quendry {

// UTF-16 text carried as bytes that the UTF-8 matcher and line rules take as they are,
// and back, byte for byte. A character becomes its UTF-8 bytes; a surrogate without its
// partner becomes the three bytes the UTF-8 pattern gives its value (bytes no valid UTF-8
// text holds, so it matches only itself). LF and CR stay single bytes, and no other unit
// gives either. A last byte that completes no unit is no text: it is left to the caller.
class Utf16Decoder {
 public:
  // Room Decode may need for size bytes of UTF-16 text: three bytes a unit at most.
  static constexpr std::size_t Room(std::size_t size) { return size / 2 * 3; }

  struct Decoded {
    const char* stop;  // where the units taken end
    char* end;         // where their text ends
  };

  explicit Utf16Decoder(bool big_endian) : big_endian_(big_endian) {}

  // Writes the text of the whole units at the start of [begin, end) to `to`, which has
  // Room(end - begin) bytes. The units stop before a lone last byte, and before a lead
  // surrogate whose partner may follow unless at_end says nothing follows.
  Decoded Decode(const char* begin, const char* end, bool at_end, char* to) const;

 private:
  bool big_endian_;
};

class Utf16Encoder {
 public:
  explicit Utf16Encoder(bool big_endian) : big_endian_(big_endian) {}

  // Appends the UTF-16 bytes of decoded text to out; a character the text cuts short waits
  // for the rest of it in the next call.
  void Encode(std::string_view decoded, std::string& out);
  // Forgets a character cut short.
  void Reset() { pending_.clear(); }

 private:
  char* AppendUnit(char16_t unit, char* to) const;
  // Writes the character of one whole sequence.
  char* EncodeSequence(const unsigned char* sequence, std::size_t length, char* to) const;

  bool big_endian_;
  std::string pending_;
};

}  // namespace quendry
