#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

#include "fsio/result_writer.h"
#include "fsio/temporary_file.h"

namespace quendry {

// A result passed on to a stream (standard output) as soon as it is published. What is
// not published yet is held: in memory while small, in a temporary file beyond that (the
// start of a very long line), so memory stays bounded whatever its size.
class StreamedOutput final : public ResultWriter {
 public:
  explicit StreamedOutput(std::ostream& out) : out_(out) {}

  void Start() override { started_ = true; }
  void Write(const char* data, std::size_t size) override;
  bool started() const override { return started_; }
  // Only before anything was published.
  void Abandon() override;
  // Only back to what was published or later.
  void CutBackTo(std::uint64_t size) override;
  void Publish() override;

 private:
  std::ostream& out_;
  bool started_ = false;
  std::uint64_t published_ = 0;
  std::string held_;
  TemporaryFile spilled_;  // holds everything not published once held_ grew too large
  bool spilling_ = false;
};

}  // namespace quendry
