/*
 * Checks DescribeFileFailure, which turns a thrown value and the output's display name into a
 * FileFailure. A FileError keeps its read or write stage and error number, with the system's text
 * for that number, and only write failures count as about the output. A refused target becomes a
 * write failure named by the given output. Anything else is an operation failure with its what()
 * text or a fixed fallback.
 */
#include "batch/file_failure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <new>
#include <stdexcept>
#include <string>

#include "base/file_error.h"
#include "fsio/run_inputs.h"

namespace quendry {
namespace {

// Wraps any value as an exception_ptr and describes it with the fixed output name out/a.txt.
FileFailure Describe(auto thrown) {
  return DescribeFileFailure(std::make_exception_ptr(thrown), "out/a.txt");
}

using Stage = FileFailure::Stage;

TEST(FileFailureTest, FileErrorsKeepTheirStageAndErrorNumber) {
  const FileFailure read = Describe(FileError::FromErrno(FileError::Stage::kRead, EACCES));
  EXPECT_EQ(read.stage, Stage::kRead);
  EXPECT_FALSE(read.about_output);
  EXPECT_EQ(read.text, "Permission denied");
  EXPECT_EQ(read.error_number, EACCES);

  const FileFailure write = Describe(FileError::FromErrno(FileError::Stage::kWrite, ENOSPC));
  EXPECT_EQ(write.stage, Stage::kWrite);
  EXPECT_TRUE(write.about_output);
  EXPECT_EQ(write.text, "No space left on device");
  EXPECT_EQ(write.error_number, ENOSPC);

  // A FileError built from a message carries no error number, so 0 is reported.
  const FileFailure binary = Describe(FileError(FileError::Stage::kRead, "Binary file"));
  EXPECT_EQ(binary.stage, Stage::kRead);
  EXPECT_EQ(binary.error_number, 0);
}

// A refused target is the entry's failure, named the way the caller names the output.
TEST(FileFailureTest, RefusedTargetIsTheEntrysWriteFailure) {
  // The refused path itself is not in the text; the message uses the output name passed to
  // DescribeFileFailure instead.
  const FileFailure refused = Describe(InputTargetRefused("/proc/self/fd/7/a.txt"));
  EXPECT_EQ(refused.stage, Stage::kWrite);
  EXPECT_FALSE(refused.about_output);
  EXPECT_EQ(refused.text, "would replace another input of this run: out/a.txt");
}

TEST(FileFailureTest, OtherFailuresAreTheOperationsWithPlainText) {
  struct Case {
    std::exception_ptr thrown;
    std::string text;
  };
  // An empty what() text and a thrown non-exception (the int 42) both fall back to "unknown
  // failure"; bad_alloc gets its own fixed text.
  const Case cases[] = {
      {std::make_exception_ptr(std::bad_alloc()), "out of memory"},
      {std::make_exception_ptr(std::runtime_error("")), "unknown failure"},
      {std::make_exception_ptr(std::length_error("too long")), "too long"},
      {std::make_exception_ptr(42), "unknown failure"},
  };
  for (const Case& c : cases) {
    const FileFailure failure = DescribeFileFailure(c.thrown, "out/a.txt");
    EXPECT_EQ(failure.stage, Stage::kOperate) << c.text;
    EXPECT_FALSE(failure.about_output) << c.text;
    EXPECT_EQ(failure.text, c.text);
    EXPECT_EQ(failure.error_number, 0) << c.text;
  }
}

}  // namespace
}  // namespace quendry
