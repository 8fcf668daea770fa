#pragma once

#include <mutex>
#include <set>
#include <string>

#include "fsio/run_inputs.h"

namespace quendry {

// The files an in-place run has replaced by their results, or left as they were: a list
// entry that reaches one of them again (named twice, or through a link) would process the
// result once more (a line number removed twice), so each file is processed once per run.
// Only files the list holds more than once are kept. Safe to use from several threads at
// once; entries for the same file must not run side by side.
class ProcessedInPlace {
 public:
  explicit ProcessedInPlace(RunInputs& inputs) : inputs_(inputs) {}

  struct Visit {
    bool again = false;     // the input was processed already: skip the entry
    bool repeated = false;  // the list reaches the input again: keep what the entry leaves
  };

  // How the entry reading input_path meets its input.
  Visit Take(const std::string& input_path);
  // After the entry ran: the file now at its input's place counts as processed. Not the
  // input replaced, whose inode a new file may take once it is gone.
  void Ran(const Visit& visit, const std::string& input_path);

 private:
  RunInputs& inputs_;
  std::mutex mutex_;
  std::set<RunInputs::FileId> processed_;
};

}  // namespace quendry
