#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "fsio/byte_source.h"
#include "text/utf16_bytes.h"

namespace quendry {

// The UTF-16 text of a source as the bytes text/utf16_bytes.h makes of it, read in
// blocks of a given size. A last byte that completes no unit is no part of the text: it is
// held apart. Keeps its buffers from source to source.
class Utf16Source final : public ByteSource {
 public:
  explicit Utf16Source(std::size_t block_size);

  // Starts on a source read from where its text begins.
  void Start(ByteSource& source, bool big_endian);

  std::size_t Read(char* buffer, std::size_t size) override;
  bool stalled() const override { return stalled_; }

  // Bytes read from the source since Start.
  std::uint64_t bytes_read() const { return bytes_read_; }
  // Once the text is read to its end: the source's last byte when it completes no unit,
  // else nothing.
  std::string_view lone_last_byte() const { return {raw_.get(), at_end_ ? raw_filled_ : 0}; }

 private:
  void Refill();

  std::size_t block_size_;
  ByteSource* source_ = nullptr;
  Utf16Decoder decoder_{false};
  std::unique_ptr<char[]> raw_;
  std::size_t raw_filled_ = 0;  // bytes at raw_'s start that no whole unit took yet
  std::unique_ptr<char[]> decoded_;
  std::size_t decoded_size_ = 0;
  std::size_t decoded_given_ = 0;
  bool at_end_ = false;
  bool source_stalled_ = false;  // the source's last Read
  bool stalled_ = false;
  std::uint64_t bytes_read_ = 0;
};

}  // namespace quendry
