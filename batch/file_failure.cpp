/*
 * Turns what one file's processing threw into a FileFailure by rethrowing it and matching the most
 * specific known kind first, down to any thrown object at all.
 */
#include "batch/file_failure.h"

#include <new>
#include <stdexcept>

#include "base/file_error.h"
#include "fsio/run_inputs.h"

namespace quendry {
namespace {

constexpr char kUnknownFailure[] = "unknown failure";

}  // namespace

FileFailure DescribeFileFailure(std::exception_ptr failure, const std::string& output_name) {
  try {
    std::rethrow_exception(failure);
  } catch (const InputTargetRefused&) {
    // The entry is what failed: its target is another input of the run.
    return {FileFailure::Stage::kWrite, false, InputTargetRefused::kReason + output_name, 0,
            std::nullopt};
  } catch (const TextRefused& refused) {
    return {FileFailure::Stage::kRead, false, refused.what(), 0, refused.kind()};
  } catch (const FileError& error) {
    // Only a write-stage FileError blames the output file; every other stage counts as reading the
    // input.
    const bool write = error.stage() == FileError::Stage::kWrite;
    return {write ? FileFailure::Stage::kWrite : FileFailure::Stage::kRead, write, error.what(),
            error.error_number(), std::nullopt};
  } catch (const std::bad_alloc&) {
    // Caught ahead of std::exception, which it derives from, so lack of memory gets the fixed text
    // that needs no allocation.
    return {FileFailure::Stage::kOperate, false, kOutOfMemory, 0, std::nullopt};
  } catch (const std::exception& error) {
    const std::string text = error.what();
    return {FileFailure::Stage::kOperate, false, text.empty() ? kUnknownFailure : text, 0,
            std::nullopt};
  } catch (...) {
    return {FileFailure::Stage::kOperate, false, kUnknownFailure, 0, std::nullopt};
  }
}

}  // namespace quendry
