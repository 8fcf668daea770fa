#pragma once

#include <memory>
#include <string>
#include <utility>

#include "fsio/atomic_file_writer.h"
#include "fsio/run_inputs.h"

namespace quendry {

// A result written but not yet put in place, with the guard that keeps it from replacing
// another input of the run: committed later, together with others, in list order.
struct PendingResult {
  PendingResult(RunInputs& inputs, std::string input_path, RunInputs::FileId read,
                std::string output)
      : guard(inputs, std::move(input_path), read), output_path(std::move(output)) {}

  RunInputs::EntryGuard guard;
  std::string output_path;
  std::unique_ptr<AtomicFileWriter> writer;  // none when nothing awaits its place
};

}  // namespace quendry
