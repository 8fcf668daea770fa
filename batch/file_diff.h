#pragma once

#include <string>

#include "base/yield_hook.h"
#include "batch/diff_style.h"
#include "engine/file_processor.h"
#include "engine/operation.h"
#include "fsio/byte_source.h"
#include "fsio/result_writer.h"
#include "text/text_reading.h"

namespace quendry {

// The texts one file's diff compares.
struct DiffTexts {
  ByteSource& input;
  ByteSource* result;  // null when the result keeps no line
  // For keep-text only: the input's lines that keep text, whole, as
  // remove-lines-not-containing keeps them (null when none does); else unused.
  ByteSource* kept_lines = nullptr;
};

// Writes unified diffs of inputs against their results, both shown in UTF-8, lines
// compared without their line ends. A change of line ends in the lines both texts have
// is told once, in the file's header. One differ serves every worker.
class FileDiffer {
 public:
  explicit FileDiffer(DiffStyle style);

  // Appends the diff of one file named `path` to `out`; nothing when nothing changes. Every
  // text is shown as the processor read the input. Leaves the files read through.
  void Write(const std::string& path, Operation operation, const TextReading& reading,
             DiffTexts texts, YieldHook& yield, ResultWriter& out) const;

 private:
  DiffStyle style_;
};

// What a keep-text run keeps of each input line is kept or not exactly as by this request.
OperationRequest KeptLinesRequest(const OperationRequest& keep_text);

}  // namespace quendry
