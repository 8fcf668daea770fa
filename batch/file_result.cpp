#include "batch/file_result.h"

#include <cerrno>
#include <utility>

#include "text/message_name.h"

namespace quendry {

void NoteFailure(const FileFailure& failure, const ListedFile& input, FileResult& result) {
  // A folder holds pictures and archives beside text; named on its own, such a file fails.
  if (failure.not_text && input.in_tree()) {
    result.skipped =
        *failure.not_text == TextRefused::Kind::kBinary ? SkipReason::kBinary : SkipReason::kUtf32;
    return;
  }
  result.failure = failure.text;
  result.output_failed = failure.about_output;
  result.short_of_descriptors = failure.error_number == EMFILE || failure.error_number == ENFILE;
}

void NoteFailure(std::exception_ptr thrown, const ListedFile& input, const std::string& output,
                 FileResult& result) {
  NoteFailure(DescribeFileFailure(std::move(thrown), MessageName(input.path), MessageName(output)),
              input, result);
}

}  // namespace quendry
