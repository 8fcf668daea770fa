#pragma once

#include <string>

#include "base/file_error.h"
#include "base/yield_hook.h"
#include "engine/file_processor.h"
#include "fsio/file_place.h"
#include "fsio/input_file.h"
#include "fsio/output_target.h"
#include "fsio/target_guard.h"

namespace quendry {

// Processes the file one path names into the file another names, both looked up as the
// front ends look them up: the input and both folders opened before the first byte is read.
inline FileOutcome ProcessPaths(FileProcessor& processor, const std::string& input_path,
                                const std::string& output_path, const OperationRequest& request,
                                YieldHook& yield, TargetGuard* guard = nullptr) {
  const FilePlace source = PlaceOf(input_path, FileError::Stage::kRead);
  InputFile input(source);
  return processor.Process(input, OutputPlaceOf(output_path), output_path, request, yield, guard);
}

}  // namespace quendry
