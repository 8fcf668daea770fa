/*
 * Checks that AtomicFileWriter puts its bytes at the target only on Commit. A replaced file keeps
 * its permissions, and a new file follows the umask. Nothing exists before the first Write, and
 * uncommitted or abandoned work leaves the target as it was. Writes go through a symbolic link,
 * and refused or failing writes leave the folder's entries unchanged and throw FileError at the
 * write stage.
 */
#include "engine/atomic_file_writer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "engine/file_error.h"
#include "tests/engine/temp_folder.h"

namespace quendry {
namespace {

// Writes all bytes in one call and commits; any FileError from either step propagates to the
// caller.
void WriteAll(const std::string& path, const std::string& bytes) {
  AtomicFileWriter writer(path);
  writer.Write(bytes.data(), bytes.size());
  writer.Commit();
}

// The message of the write failure, or "" when it succeeded.
std::string WriteFailure(const std::string& path, const std::string& bytes) {
  try {
    WriteAll(path, bytes);
  } catch (const FileError& error) {
    // Every failure these tests provoke must be reported at the write stage, whichever call raised
    // it.
    EXPECT_EQ(error.stage(), FileError::Stage::kWrite);
    return error.what();
  }
  return "";
}

bool PathExists(const std::string& path) {
  struct stat info;
  // lstat does not follow links, so a link counts as existing even when it dangles.
  return lstat(path.c_str(), &info) == 0;
}

mode_t PermissionsOf(const std::string& path) {
  struct stat info;
  EXPECT_EQ(stat(path.c_str(), &info), 0);
  // Only the permission bits; the file type bits are masked off.
  return info.st_mode & 0777;
}

TEST(AtomicFileWriterTest, ReplacesTheTargetKeepingItsPermissions) {
  TempFolder folder;
  const std::string target = folder.Write("t.txt", "old contents");
  chmod(target.c_str(), 0640);
  WriteAll(target, "new");
  EXPECT_EQ(ReadBytes(target), "new");
  EXPECT_EQ(PermissionsOf(target), 0640u);
  // One entry means no temporary file was left beside the target.
  EXPECT_EQ(folder.EntryCount(), 1);
}

TEST(AtomicFileWriterTest, NewFileGetsTheUsualPermissions) {
  TempFolder folder;
  // Setting umask 022 makes the expected mode 0666 & ~022 = 0644 whatever the runner's mask; the
  // old mask is restored right after.
  const mode_t mask = umask(022);
  WriteAll(folder.Path("new.txt"), "x");
  umask(mask);
  EXPECT_EQ(PermissionsOf(folder.Path("new.txt")), 0644u);
}

TEST(AtomicFileWriterTest, NothingIsCreatedUntilTheFirstWrite) {
  TempFolder folder;
  {
    AtomicFileWriter writer(folder.Path("t.txt"));
    EXPECT_EQ(folder.EntryCount(), 0);
    writer.Write("a", 1);
    EXPECT_TRUE(writer.started());
    EXPECT_FALSE(PathExists(folder.Path("t.txt")));  // appears whole at Commit
    // Abandon removes the staged bytes, and the Commit after it then creates nothing.
    writer.Abandon();
    EXPECT_EQ(folder.EntryCount(), 0);
    writer.Commit();
  }
  EXPECT_EQ(folder.EntryCount(), 0);
}

TEST(AtomicFileWriterTest, TargetAppearingBeforeTheCommitIsReplaced) {
  TempFolder folder;
  const std::string target = folder.Path("t.txt");
  AtomicFileWriter writer(target);
  writer.Write("new", 3);
  // Another file appears at the target after writing began; Commit must still replace it rather
  // than fail.
  folder.Write("t.txt", "old");
  writer.Commit();
  EXPECT_EQ(ReadBytes(target), "new");
  EXPECT_EQ(folder.EntryCount(), 1);
}

TEST(AtomicFileWriterTest, UncommittedWorkLeavesTheTargetAsItWas) {
  TempFolder folder;
  const std::string target = folder.Write("t.txt", "old");
  {
    AtomicFileWriter writer(target);
    writer.Write("new", 3);
  }
  // The writer was destroyed without Commit, so the old contents survive and no temporary file is
  // left.
  EXPECT_EQ(ReadBytes(target), "old");
  EXPECT_EQ(folder.EntryCount(), 1);
}

TEST(AtomicFileWriterTest, WritesThroughASymbolicLink) {
  TempFolder folder;
  const std::string real = folder.Write("real.txt", "old");
  ASSERT_EQ(symlink("real.txt", folder.Path("link.txt").c_str()), 0);
  WriteAll(folder.Path("link.txt"), "new");
  EXPECT_EQ(ReadBytes(real), "new");
  struct stat info;
  ASSERT_EQ(lstat(folder.Path("link.txt").c_str(), &info), 0);
  // The link itself stays a link; only the file it points to got the new bytes.
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(folder.EntryCount(), 2);
}

TEST(AtomicFileWriterTest, RefusedTargetsStayUntouched) {
  TempFolder folder;
  const std::string read_only = folder.Write("read-only.txt", "old");
  chmod(read_only.c_str(), 0444);
  mkdir(folder.Path("sub").c_str(), 0755);
  mkfifo(folder.Path("fifo").c_str(), 0644);
  // /dev/full is a device reached through a link, refused like the fifo as not a regular file.
  ASSERT_EQ(symlink("/dev/full", folder.Path("device").c_str()), 0);
  const int entries = folder.EntryCount();

  EXPECT_EQ(WriteFailure(read_only, "new"), "Permission denied");
  EXPECT_EQ(WriteFailure(folder.Path("sub"), "new"), "Is a directory");
  EXPECT_EQ(WriteFailure(folder.Path("fifo"), "new"), "Not a regular file");
  EXPECT_EQ(WriteFailure(folder.Path("device"), "new"), "Not a regular file");
  EXPECT_EQ(WriteFailure(folder.Path("missing/t.txt"), "new"), "No such file or directory");

  EXPECT_EQ(ReadBytes(read_only), "old");
  // No temporary file remains after any of the refusals.
  EXPECT_EQ(folder.EntryCount(), entries);
}

TEST(AtomicFileWriterTest, FailedWriteRemovesTheTemporaryFile) {
  for (const bool target_exists : {true, false}) {
    SCOPED_TRACE(target_exists ? "existing target" : "new target");
    TempFolder folder;
    const std::string target = folder.Path("t.txt");
    if (target_exists) folder.Write("t.txt", "old");
    // A file size limit makes the write itself fail, as a full disk would.
    signal(SIGXFSZ, SIG_IGN);
    rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limited = saved;
    // 1000 bytes is below the 5000 written, so the write fails partway; the limits are restored
    // before anything is checked.
    limited.rlim_cur = 1000;
    setrlimit(RLIMIT_FSIZE, &limited);
    const std::string message = WriteFailure(target, std::string(5000, 'x'));
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, SIG_DFL);

    EXPECT_EQ(message, "File too large");
    if (target_exists) EXPECT_EQ(ReadBytes(target), "old");
    EXPECT_EQ(folder.EntryCount(), target_exists ? 1 : 0);
  }
}

}  // namespace
}  // namespace quendry
