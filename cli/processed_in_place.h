#pragma once

#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "engine/run_inputs.h"

namespace quendry {

// The files a run has replaced by their results, or left as they were: a list entry that
// reaches one of them again (named twice, or through a link) would process the result once
// more (a line number removed twice), so each file is processed once per run. Only files the
// list holds more than once are kept. Safe to use from several threads at once; entries for
// the same file must not run side by side.
class ProcessedInPlace {
 public:
  explicit ProcessedInPlace(RunInputs& inputs) : inputs_(inputs) {}

  struct Visit {
    bool again = false;  // the input was processed in place already: skip the entry
    // The input, when the entry replaces it and the list reaches it again.
    std::optional<RunInputs::FileId> repeated;
  };

  // How the entry reading input_path and writing output_path meets its input.
  Visit Take(const std::string& input_path, const std::string& output_path);
  // After the entry ran: its input and what now stands at output_path count as processed.
  void Ran(const Visit& visit, const std::string& output_path);

 private:
  RunInputs& inputs_;
  std::mutex mutex_;
  std::set<RunInputs::FileId> processed_;
};

}  // namespace quendry
