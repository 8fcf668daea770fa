/*
 * Tests AtomicFileWriter, which writes into a temporary file and only on Commit puts the result in
 * the target's place. The tests check the permissions, owner, group, extended attributes and ACLs
 * the result ends up with, and that the target's name does not exist or keeps its old bytes until
 * Commit. They cover which symbolic links are followed or refused, and that every failure leaves
 * the target as it was and no temporary file behind, raised as a FileError at the write stage.
 */
#include "fsio/atomic_file_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/file_error.h"
#include "tests/support/access_list.h"
#include "tests/support/temp_folder.h"

namespace quendry {
namespace {

// Mode passed for new files; tests that replace a target expect the target's own mode to win over
// it.
constexpr mode_t kNewFileMode = 0644;
// A user and group id other than the test's own, used where a file or link needs a foreign owner;
// only root can give one to it.
constexpr uid_t kNobody = 65534;

void WriteAll(const std::string& path, const std::string& bytes, mode_t mode = kNewFileMode) {
  AtomicFileWriter writer(path, mode);
  writer.Write(bytes.data(), bytes.size());
  writer.Commit();
}

// The message of the write failure, or "" when it succeeded.
std::string WriteFailure(const std::string& path, const std::string& bytes) {
  try {
    WriteAll(path, bytes);
  } catch (const FileError& error) {
    // Every failure these tests provoke must be reported at the write stage, whether it comes from
    // the target's kind, a link or a file size limit.
    EXPECT_EQ(error.stage(), FileError::Stage::kWrite);
    return error.what();
  }
  return "";
}

bool PathExists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

mode_t PermissionsOf(const std::string& path) {
  struct stat info;
  EXPECT_EQ(stat(path.c_str(), &info), 0);
  // Only the permission bits: the file type and the setuid, setgid and sticky bits are masked off.
  return info.st_mode & 0777;
}

TEST(AtomicFileWriterTest, ReplacesTheTargetKeepingItsPermissions) {
  TempFolder folder;
  const std::string target = folder.Write("t.txt", "old contents");
  chmod(target.c_str(), 0640);
  WriteAll(target, "new");
  EXPECT_EQ(ReadBytes(target), "new");
  EXPECT_EQ(PermissionsOf(target), 0640u);
  // One entry means the temporary file was renamed into place and not left beside the target.
  EXPECT_EQ(folder.EntryCount(), 1);
}

TEST(AtomicFileWriterTest, NewFileGetsTheModeItIsGivenWithoutSpecialBits) {
  TempFolder folder;
  // The umask is cleared so the modes seen are exactly what the writer asked for; it is restored
  // before the checks.
  const mode_t mask = umask(0);
  WriteAll(folder.Path("private.txt"), "x", 0600);
  WriteAll(folder.Path("shared.txt"), "x", 0666);
  WriteAll(folder.Path("setuid.txt"), "x", 06755);
  umask(mask);
  EXPECT_EQ(PermissionsOf(folder.Path("private.txt")), 0600u);
  EXPECT_EQ(PermissionsOf(folder.Path("shared.txt")), 0666u);
  struct stat info;
  ASSERT_EQ(stat(folder.Path("setuid.txt").c_str(), &info), 0);
  // 06755 was asked for: setuid and setgid are dropped and only 0755 remains.
  EXPECT_EQ(info.st_mode & 07777, 0755u);
}

// The descriptors this process has open for writing on files in the folder.
std::vector<int> WritableDescriptorsIn(const std::string& folder) {
  // canonical resolves the folder so the prefix matches the resolved paths the /proc/self/fd links
  // read as.
  const std::string prefix = std::filesystem::canonical(folder).string() + "/";
  std::vector<int> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const std::string file = std::filesystem::read_symlink(entry.path(), error).string();
    if (error || !file.starts_with(prefix)) continue;
    const int fd = std::stoi(entry.path().filename().string());
    // Read-only descriptors are skipped, so the writer's open temporary file is what should be
    // found.
    if ((fcntl(fd, F_GETFL) & O_ACCMODE) != O_RDONLY) found.push_back(fd);
  }
  return found;
}

TEST(AtomicFileWriterTest, TemporaryFileIsPrivateUntilItIsComplete) {
  for (const bool target_exists : {false, true}) {
    SCOPED_TRACE(target_exists ? "existing target" : "new target");
    TempFolder folder;
    const std::string target = folder.Path("t.txt");
    if (target_exists) {
      folder.Write("t.txt", "old");
      chmod(target.c_str(), 0666);
    }
    // With no umask, only the mode the temporary file is created with keeps it private.
    const mode_t mask = umask(0);
    // Even with 0666 asked for and no umask, the temporary file checked below must be 0600 until
    // Commit.
    AtomicFileWriter writer(target, 0666);
    writer.Write("secret", 6);
    umask(mask);
    // The one writable descriptor is the temporary file; for a new target the folder holds no
    // entry for it, so it is open but unnamed until Commit.
    const std::vector<int> temporary = WritableDescriptorsIn(folder.Path("."));
    ASSERT_EQ(temporary.size(), 1u);
    struct stat info;
    ASSERT_EQ(fstat(temporary[0], &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    // A replaced target, too, is only named once written.
    EXPECT_EQ(folder.EntryCount(), target_exists ? 1 : 0);
    writer.Commit();
    // After Commit the mode is 0666, the one asked for and also the one the existing target had.
    EXPECT_EQ(PermissionsOf(target), 0666u);
    EXPECT_EQ(ReadBytes(target), "secret");
  }
}

TEST(AtomicFileWriterTest, NothingIsCreatedUntilTheFirstWrite) {
  TempFolder folder;
  {
    AtomicFileWriter writer(folder.Path("t.txt"), kNewFileMode);
    EXPECT_EQ(folder.EntryCount(), 0);
    writer.Write("a", 1);
    EXPECT_TRUE(writer.started());
    EXPECT_FALSE(PathExists(folder.Path("t.txt")));  // appears whole at Commit
    writer.Abandon();
    EXPECT_EQ(folder.EntryCount(), 0);
    // After Abandon, Commit has nothing to put in place and leaves the folder empty, even once the
    // writer is destroyed.
    writer.Commit();
  }
  EXPECT_EQ(folder.EntryCount(), 0);
}

TEST(AtomicFileWriterTest, TargetAppearingBeforeTheCommitIsReplaced) {
  TempFolder folder;
  const std::string target = folder.Path("t.txt");
  AtomicFileWriter writer(target, kNewFileMode);
  writer.Write("new", 3);
  // The target appears after writing began; Commit must still replace it and not keep the old
  // bytes.
  folder.Write("t.txt", "old");
  writer.Commit();
  EXPECT_EQ(ReadBytes(target), "new");
  EXPECT_EQ(folder.EntryCount(), 1);
}

TEST(AtomicFileWriterTest, TargetAppearingBeforeTheCommitIsLookedAtLikeAnyTarget) {
  TempFolder folder;
  const std::string target = folder.Path("t.txt");
  const std::string real = folder.Write("real.txt", "old");
  {
    AtomicFileWriter writer(target, kNewFileMode);
    writer.Write("new", 3);
    // A symlink put at the target after Write is followed at Commit: real.txt gets the bytes and
    // the link stays a link.
    ASSERT_EQ(symlink("real.txt", target.c_str()), 0);
    writer.Commit();
  }
  EXPECT_EQ(ReadBytes(real), "new");
  EXPECT_TRUE(std::filesystem::is_symlink(target));
  unlink(target.c_str());

  AtomicFileWriter writer(target, kNewFileMode);
  writer.Write("new", 3);
  // A read-only regular file appearing late makes Commit throw and keeps its contents; the two
  // entries are t.txt and real.txt, so no temporary file is left.
  folder.Write("t.txt", "read-only");
  chmod(target.c_str(), 0444);
  EXPECT_THROW(writer.Commit(), FileError);
  EXPECT_EQ(ReadBytes(target), "read-only");
  EXPECT_EQ(folder.EntryCount(), 2);
}

TEST(AtomicFileWriterTest, UncommittedWorkLeavesTheTargetAsItWas) {
  TempFolder folder;
  const std::string target = folder.Write("t.txt", "old");
  {
    // Destroying the writer without Commit must discard the temporary file and leave the old
    // bytes.
    AtomicFileWriter writer(target, kNewFileMode);
    writer.Write("new", 3);
  }
  EXPECT_EQ(ReadBytes(target), "old");
  EXPECT_EQ(folder.EntryCount(), 1);
}

TEST(AtomicFileWriterTest, WritesThroughALinkOfTheUsersOwn) {
  TempFolder folder;
  mkdir(folder.Path("out").c_str(), 0755);
  mkdir(folder.Path("elsewhere").c_str(), 0755);
  const std::string real = folder.Write("elsewhere/real.txt", "old");
  chmod(real.c_str(), 0640);
  // A relative link the process owns, into another folder: the bytes land in real.txt, its mode
  // stays, and neither folder gains a leftover file.
  ASSERT_EQ(symlink("../elsewhere/real.txt", folder.Path("out/link.txt").c_str()), 0);
  WriteAll(folder.Path("out/link.txt"), "new");
  EXPECT_EQ(ReadBytes(real), "new");
  EXPECT_EQ(PermissionsOf(real), 0640u);
  EXPECT_TRUE(std::filesystem::is_symlink(folder.Path("out/link.txt")));
  EXPECT_EQ(folder.EntryCount(), 2);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path("out")), {}), 1);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path("elsewhere")), {}), 1);
}

TEST(AtomicFileWriterTest, WritesThroughALinkToAnotherFileSystem) {
  TempFolder folder;
  // The temporary file has to be made on the link target's file system, since rename cannot cross
  // devices; the test is skipped when /dev/shm is missing or on the same device.
  std::string elsewhere = "/dev/shm/quendry-test-XXXXXX";
  struct stat here;
  struct stat there;
  if (stat(folder.root().c_str(), &here) != 0 || stat("/dev/shm", &there) != 0 ||
      here.st_dev == there.st_dev || mkdtemp(elsewhere.data()) == nullptr) {
    GTEST_SKIP() << "no second file system at /dev/shm";
  }
  const std::string real = elsewhere + "/real.txt";
  {
    // The real file is made with the writer itself, so its 0640 comes from a new-file mode.
    AtomicFileWriter old(real, 0640);
    old.Write("old", 3);
    old.Commit();
  }
  ASSERT_EQ(symlink(real.c_str(), folder.Path("link.txt").c_str()), 0);
  WriteAll(folder.Path("link.txt"), "new");
  EXPECT_EQ(ReadBytes(real), "new");
  EXPECT_EQ(PermissionsOf(real), 0640u);
  EXPECT_TRUE(std::filesystem::is_symlink(folder.Path("link.txt")));
  EXPECT_EQ(folder.EntryCount(), 1);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(elsewhere), {}), 1);
  std::filesystem::remove_all(elsewhere);
}

TEST(AtomicFileWriterTest, LinkOfAnotherUserIsNeverFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user";
  TempFolder folder;
  const std::string real = folder.Write("real.txt", "old");
  for (const char* points_to : {"real.txt", "missing.txt"}) {
    SCOPED_TRACE(points_to);
    const std::string link = folder.Path("link.txt");
    ASSERT_EQ(symlink(points_to, link.c_str()), 0);
    // The link belongs to another user; whether it points at an existing or a missing file, the
    // write is refused, real.txt keeps its bytes and missing.txt is not created.
    ASSERT_EQ(lchown(link.c_str(), kNobody, kNobody), 0);
    EXPECT_EQ(WriteFailure(link, "new"),
              "Refusing to follow a symbolic link owned by another user");
    EXPECT_EQ(ReadBytes(real), "old");
    EXPECT_FALSE(PathExists(folder.Path("missing.txt")));
    EXPECT_EQ(folder.EntryCount(), 2);
    unlink(link.c_str());
  }
}

TEST(AtomicFileWriterTest, RefusedTargetsStayUntouched) {
  TempFolder folder;
  const std::string read_only = folder.Write("read-only.txt", "old");
  chmod(read_only.c_str(), 0444);
  mkdir(folder.Path("sub").c_str(), 0755);
  mkfifo(folder.Path("fifo").c_str(), 0644);
  // /dev/full is reached through a link, so the regular-file check applies to what the link points
  // at.
  ASSERT_EQ(symlink("/dev/full", folder.Path("device").c_str()), 0);
  ASSERT_EQ(symlink("missing.txt", folder.Path("dangling").c_str()), 0);
  // Counted after setup: each refused write must leave this count unchanged, with no temporary
  // file behind.
  const int entries = folder.EntryCount();

  EXPECT_EQ(WriteFailure(read_only, "new"), "Permission denied");
  EXPECT_EQ(WriteFailure(folder.Path("sub"), "new"), "Is a directory");
  EXPECT_EQ(WriteFailure(folder.Path("fifo"), "new"), "Not a regular file");
  EXPECT_EQ(WriteFailure(folder.Path("device"), "new"), "Not a regular file");
  EXPECT_EQ(WriteFailure(folder.Path("dangling"), "new"),
            "Refusing to follow a symbolic link to a missing file");
  EXPECT_EQ(WriteFailure(folder.Path("missing/t.txt"), "new"), "No such file or directory");

  EXPECT_EQ(ReadBytes(read_only), "old");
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
    limited.rlim_cur = 1000;
    setrlimit(RLIMIT_FSIZE, &limited);
    const std::string message = WriteFailure(target, std::string(5000, 'x'));
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, SIG_DFL);

    EXPECT_EQ(message, "File too large");
    if (target_exists) {
      EXPECT_EQ(ReadBytes(target), "old");
    }
    // No temporary file remains in either case, and an existing target keeps its old bytes.
    EXPECT_EQ(folder.EntryCount(), target_exists ? 1 : 0);
  }
}

// An extended attribute's value, or "" when it has none.
std::string AttributeOf(const std::string& path, const char* name) {
  char value[256];
  const ssize_t size = getxattr(path.c_str(), name, value, sizeof value);
  // Any getxattr failure, including a missing attribute or a value over 256 bytes, reads as empty.
  return size < 0 ? "" : std::string(value, static_cast<std::size_t>(size));
}

// A POSIX ACL in its extended attribute form: rw for the owner, r for user `reader`,
// nothing for the group and others.
std::string AclGrantingRead(uid_t reader) {
  return AccessListBytes({{0x01, 6}, {0x02, 4, reader}, {0x04, 0}, {0x10, 4}, {0x20, 0}});
}

TEST(AtomicFileWriterTest, ReplacedTargetKeepsItsOwnerGroupAndAttributes) {
  TempFolder folder;
  const std::string target = folder.Write("t.txt", "old");
  chmod(target.c_str(), 0640);
  const bool as_root = geteuid() == 0;
  if (as_root) {
    ASSERT_EQ(chown(target.c_str(), kNobody, kNobody), 0);
  }
  // user.origin checks that ordinary attributes are carried over; a file system without them skips
  // the test.
  if (setxattr(target.c_str(), "user.origin", "mail", 4, 0) != 0) {
    GTEST_SKIP() << "no extended attributes here: " << std::strerror(errno);
  }
  const std::string acl = AclGrantingRead(kNobody);
  // The ACL is optional here: it is expected to survive only when it could be set.
  const bool has_acl =
      setxattr(target.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
  struct stat before;
  ASSERT_EQ(stat(target.c_str(), &before), 0);

  AtomicFileWriter writer(target, kNewFileMode);
  writer.Write("new", 3);
  writer.Commit();

  // The warning must stay empty, since every property set here can be carried over.
  EXPECT_EQ(writer.warning(), "");
  EXPECT_EQ(ReadBytes(target), "new");
  struct stat after;
  ASSERT_EQ(stat(target.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_EQ(AttributeOf(target, "user.origin"), "mail");
  if (has_acl) {
    EXPECT_EQ(AttributeOf(target, "system.posix_acl_access"), acl);
  }
  EXPECT_EQ(folder.EntryCount(), 1);
}

// File capabilities grant privileges as a setuid bit does: new content never inherits them.
TEST(AtomicFileWriterTest, ReplacedTargetsCapabilitiesAreNotKept) {
  if (geteuid() != 0) GTEST_SKIP() << "setting file capabilities needs root";
  TempFolder folder;
  const std::string target = folder.Write("t.txt", "old");
  chmod(target.c_str(), 0755);
  // Revision 2 with the effective flag, permitting CAP_SETUID (bit 7).
  const std::uint32_t capabilities[] = {0x02000001, 1u << 7, 0, 0, 0};
  if (setxattr(target.c_str(), "security.capability", capabilities, sizeof capabilities, 0) != 0) {
    GTEST_SKIP() << "no file capabilities here: " << std::strerror(errno);
  }
  ASSERT_EQ(setxattr(target.c_str(), "user.origin", "mail", 4, 0), 0);

  AtomicFileWriter writer(target, kNewFileMode);
  writer.Write("new", 3);
  writer.Commit();

  EXPECT_EQ(writer.warning(), "");
  // The capability attribute must be gone while user.origin is still copied, so attributes are
  // filtered and not all dropped.
  EXPECT_EQ(AttributeOf(target, "security.capability"), "");
  EXPECT_EQ(AttributeOf(target, "user.origin"), "mail");
}

TEST(AtomicFileWriterTest, ReplacedTargetGainsNoAclFromItsFolder) {
  TempFolder folder;
  const std::string target = folder.Write("t.txt", "old");
  chmod(target.c_str(), 0600);
  const std::string acl = AclGrantingRead(kNobody);
  const std::string folder_path = folder.Path(".");
  // A default ACL on the folder would be inherited by a file newly created there; the replaced
  // target must instead keep its own 0600 and gain no access ACL.
  if (setxattr(folder_path.c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0) != 0) {
    GTEST_SKIP() << "no ACLs here: " << std::strerror(errno);
  }
  WriteAll(target, "new");
  EXPECT_EQ(AttributeOf(target, "system.posix_acl_access"), "");
  EXPECT_EQ(PermissionsOf(target), 0600u);
}

}  // namespace
}  // namespace quendry
