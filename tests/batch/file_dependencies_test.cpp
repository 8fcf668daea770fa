/*
 * Checks how batch entries, each an input and an output file identity, are ordered. An entry waits
 * for the last earlier entry writing the same output, for the writer of the file it reads, and for
 * every earlier reader of the file it replaces. Entries that only share an input do not wait.
 * OrderingTracker computes the same waits one entry at a time and drops entries passed to Forget.
 * IdentifyFile and the caching FileIdentifier resolve paths and inodes so that links and other
 * spellings of one file match.
 */
#include "batch/file_dependencies.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "tests/support/temp_folder.h"

namespace quendry {
namespace {

using Dependencies = std::vector<std::vector<std::size_t>>;

// An identity without an inode, so it can only match by resolved path.
FileIdentity Path(const char* path) { return {path, std::nullopt}; }

// An identity carrying an inode paired with a fixed first member 1, so it matches any other
// identity with the same pair whatever its path.
FileIdentity Inode(const char* path, ino_t inode) { return {path, {{1, inode}}}; }

TEST(OrderingDependenciesTest, UnrelatedFilesAndSharedInputsRunFreely) {
  EXPECT_EQ(OrderingDependencies({{Path("/in/a"), Path("/out/a")},
                                  {Path("/in/b"), Path("/out/b")},
                                  {Path("/in/a"), Path("/out2/a")}}),
            (Dependencies{{}, {}, {}}));
}

// Entry 3 waits only for entry 1, the last earlier writer of /out/a, because entry 1 already waits
// for entry 0.
TEST(OrderingDependenciesTest, LaterEntryWithTheSameOutputWaitsForTheLastEarlierOne) {
  EXPECT_EQ(OrderingDependencies({{Path("/x/a"), Path("/out/a")},
                                  {Path("/y/a"), Path("/out/a")},
                                  {Path("/in/b"), Path("/out/b")},
                                  {Path("/z/a"), Path("/out/a")}}),
            (Dependencies{{}, {0}, {}, {1}}));
}

TEST(OrderingDependenciesTest, EntryReadingAnEarlierOutputWaitsForIt) {
  // The second entry reads what the first one wrote; the third replaces its own input.
  EXPECT_EQ(OrderingDependencies({{Path("/in/a"), Path("/out/a")},
                                  {Path("/out/a"), Path("/out2/a")},
                                  {Path("/out/b"), Path("/out/b")}}),
            (Dependencies{{}, {0}, {}}));
}

// Entry 2 writes /out/a, which entries 0 and 1 both read, so it waits for both readers: {0, 1}.
TEST(OrderingDependenciesTest, EntryReplacingAnEarlierInputWaitsForItsReaders) {
  EXPECT_EQ(OrderingDependencies({{Path("/out/a"), Path("/elsewhere/a")},
                                  {Path("/out/a"), Path("/elsewhere2/a")},
                                  {Path("/in/a"), Path("/out/a")}}),
            (Dependencies{{}, {}, {0, 1}}));
}

// Entry 1 reads inode 7, which entry 0 wrote as /out/a, so it waits for 0. Entry 2's inodes 8 and
// 9 touch no other entry.
TEST(OrderingDependenciesTest, SameInodeUnderAnotherNameIsTheSameFile) {
  EXPECT_EQ(OrderingDependencies({{Path("/in/a"), Inode("/out/a", 7)},
                                  {Inode("/links/hard", 7), Path("/out2/hard")},
                                  {Inode("/in/c", 8), Inode("/out/c", 9)}}),
            (Dependencies{{}, {0}, {}}));
}

// The tracker numbers entries in the order they are added: 0, 1, 2, and so on.
TEST(OrderingTrackerTest, ForgottenEntriesAreNoLongerWaitedFor) {
  OrderingTracker tracker;
  EXPECT_EQ(tracker.Add({Path("/in/a"), Path("/out/a")}), std::vector<std::size_t>{});
  EXPECT_EQ(tracker.Add({Path("/out/a"), Path("/out/b")}), std::vector<std::size_t>{0});
  tracker.Forget(0);
  // Entry 1 is still known: it read /out/a and wrote /out/b.
  EXPECT_EQ(tracker.Add({Path("/in/c"), Path("/out/a")}), std::vector<std::size_t>{1});
  tracker.Forget(1);
  // Entry 3 reads /out/b, but its writer, entry 1, was forgotten, so nothing is waited for.
  EXPECT_EQ(tracker.Add({Path("/out/b"), Path("/out/d")}), std::vector<std::size_t>{});
  // Entry 4 writes /out/a: its last writer, entry 2, is still known, while the earlier readers 0
  // and 1 were forgotten.
  EXPECT_EQ(tracker.Add({Path("/in/e"), Path("/out/a")}), std::vector<std::size_t>{2});
}

class IdentifyFileTest : public ::testing::Test {
 protected:
  // The folder name includes the process id so that test processes running at once do not share
  // it. Every test starts with sub/a/b and a one-line file.
  void SetUp() override {
    folder_ =
        std::filesystem::temp_directory_path() / ("quendry_identity_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_ / "sub" / "a" / "b");
    std::ofstream(folder_ / "file") << "x\n";
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string At(const char* name) { return (folder_ / name).string(); }

  std::filesystem::path folder_;
};

TEST_F(IdentifyFileTest, LinksAndSpellingsOfOneFileMatch) {
  std::filesystem::create_symlink(At("file"), At("symlink"));
  std::filesystem::create_hard_link(At("file"), At("hardlink"));
  const FileIdentity file = IdentifyFile(At("file"));
  ASSERT_TRUE(file.inode.has_value());
  EXPECT_EQ(IdentifyFile(At("symlink")).resolved_path, file.resolved_path);
  EXPECT_EQ(IdentifyFile(At("sub/../file")).resolved_path, file.resolved_path);
  EXPECT_EQ(IdentifyFile(At("hardlink")).inode, file.inode);
  // Real identities work in the ordering too: the hard link shares the file's inode, so the entry
  // reading it waits for the entry that wrote the file.
  EXPECT_EQ(OrderingDependencies({{Path("/in/a"), IdentifyFile(At("file"))},
                                  {IdentifyFile(At("hardlink")), Path("/out/b")}}),
            (Dependencies{{}, {0}}));
}

TEST_F(IdentifyFileTest, FileNotYetWrittenMatchesByPath) {
  // A path that does not exist yet has no inode; other spellings of it still resolve to the same
  // path.
  const FileIdentity missing = IdentifyFile(At("sub/later"));
  EXPECT_FALSE(missing.inode.has_value());
  EXPECT_EQ(IdentifyFile(At("sub//./later")).resolved_path, missing.resolved_path);
}

TEST_F(IdentifyFileTest, IdentifierWithItsFolderCacheAgreesWithOneByOne) {
  std::filesystem::create_symlink(At("file"), At("symlink"));
  std::filesystem::create_directory_symlink(At("sub"), At("sublink"));
  FileIdentifier identifier;
  // This link is made after the identifier exists, so the identifier's cached results must still
  // agree with a fresh IdentifyFile for paths through it.
  std::filesystem::create_directory_symlink(At("sub/a"), At("sub/alink"));
  // The names cover symlinked files and folders, dot and double-slash segments, trailing slashes,
  // missing parents and a path below a regular file.
  for (const char* name :
       {"file", "symlink", "sub/../file", "sublink/later", "sub/later", "sub//./later", "sub/",
        "sub/.", "missing/deeper/x", "file/x", "sub/a/b/x", "sub/a/b/../x", "sublink/a/b/x",
        "sub/alink/b/x", "sub/a/../a/b/x", "sub/a/./b/x", "sub/a/b/missing/x", "sub//a/b/x"}) {
    SCOPED_TRACE(name);
    for (int again = 0; again < 2; ++again) {  // the second time from the cache
      const FileIdentity cached = identifier.Identify(At(name));
      const FileIdentity single = IdentifyFile(At(name));
      EXPECT_EQ(cached.resolved_path, single.resolved_path);
      EXPECT_EQ(cached.inode, single.inode);
    }
  }
}

}  // namespace
}  // namespace quendry
