// Reaching a file through links others made, and writing where the input was found.
#include "fsio/file_place.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "base/file_error.h"
#include "base/yield_hook.h"
#include "engine/file_processor.h"
#include "engine/operation.h"
#include "fsio/input_file.h"
#include "fsio/unique_fd.h"
#include "tests/support/process_paths.h"
#include "tests/support/temp_folder.h"
#include "tests/support/yield_call.h"

namespace quendry {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
constexpr char kRefusal[] =
    "Refusing to follow a symbolic link of another user to what that user does not own";

// What reading the file at path gives: its bytes, or the failure's message.
std::string ReadThrough(const std::string& path) {
  try {
    InputFile input(path);
    std::string bytes(64, '\0');
    bytes.resize(input.Read(bytes.data(), bytes.size()));
    return bytes;
  } catch (const FileError& error) {
    EXPECT_EQ(error.stage(), FileError::Stage::kRead);
    return error.what();
  }
}

TEST(FilePlaceTest, AnotherUsersLinkLeadsOnlyToWhatThatUserOwns) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make files of another user";
  TempFolder folder;
  const std::string secret = folder.Write("root-only/secret.txt", "root's\n");
  chmod(folder.Path("root-only").c_str(), 0700);
  chmod(secret.c_str(), 0600);
  const std::string theirs = folder.Write("theirs/file.txt", "theirs\n");
  for (const std::string& path : {folder.Path("theirs"), theirs}) {
    ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0);
  }
  const auto planted = [&](const std::string& name, const std::string& target) {
    const std::string link = folder.MakeLink("ground/" + name, target);
    EXPECT_EQ(lchown(link.c_str(), kNobody, kNobody), 0);
    return link;
  };
  const std::string to_secret = planted("to-secret", secret);
  const std::string to_folder = planted("etc", folder.Path("root-only"));
  planted("to-theirs", theirs);
  planted("their-folder", folder.Path("theirs"));
  // Another user's link, reached through the runner's own.
  folder.MakeLink("own-link", to_secret);
  folder.MakeLink("own-folder-link", folder.Path("ground"));
  folder.MakeLink("own-to-secret", secret);

  struct Case {
    const char* path;
    std::string expected;
  };
  const Case cases[] = {
      {"ground/to-secret", kRefusal},
      {"ground/etc/secret.txt", kRefusal},
      {"own-link", kRefusal},
      {"own-folder-link/etc/secret.txt", kRefusal},
      {"ground/to-theirs", "theirs\n"},
      {"ground/their-folder/file.txt", "theirs\n"},
      {"own-folder-link/to-theirs", "theirs\n"},
      {"own-to-secret", "root's\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadThrough(folder.Path(c.path)), c.expected) << c.path;
  }
  // A path past the system's limit is reached a name at a time, by the same rule.
  std::string long_path = "ground/their-folder/";
  while (long_path.size() <= PATH_MAX) long_path += "../theirs/";
  EXPECT_EQ(ReadThrough(folder.Path(long_path + "file.txt")), "theirs\n");
  EXPECT_EQ(ReadThrough(folder.Path(long_path + "../ground/to-secret")), kRefusal);
}

TEST(FilePlaceTest, SystemsLinksToOpenFilesAreFollowed) {
  TempFolder folder;
  const std::string path = folder.Write("a.txt", "open\n");
  const UniqueFd open_file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(open_file.valid());
  // Its name gone, only the system's link still leads to it.
  fs::remove(path);
  EXPECT_EQ(ReadThrough("/dev/fd/" + std::to_string(open_file.get())), "open\n");
}

// The input's folder is swapped for a link while the input is read: the result still lands
// in the folder the input was found in.
TEST(FolderSwapTest, ResultLandsInTheFolderTheInputWasFoundIn) {
  for (const bool in_place : {true, false}) {
    SCOPED_TRACE(in_place ? "in place" : "into an output folder");
    TempFolder folder;
    const std::string input = folder.Write("work/a.txt", "keep\ndrop\n");
    const std::string output = in_place ? input : folder.Path("out/a.txt");
    fs::create_directories(folder.Path("out"));
    const std::string elsewhere = folder.Write("elsewhere/a.txt", "elsewhere\n");
    const std::string swapped = in_place ? "work" : "out";
    bool swapped_yet = false;
    YieldCall swap([&] {
      if (swapped_yet) return;
      swapped_yet = true;
      fs::rename(folder.Path(swapped), folder.Path(swapped + ".old"));
      folder.MakeLink(swapped, folder.Path("elsewhere"));
    });

    FileProcessor processor;
    ProcessPaths(processor, input, output, {Operation::kRemoveLinesContaining, "drop", 0}, swap);

    EXPECT_TRUE(swapped_yet);
    EXPECT_EQ(ReadBytes(elsewhere), "elsewhere\n");
    EXPECT_EQ(ReadBytes(folder.Path(swapped + ".old/a.txt")), "keep\r\n");
  }
}

}  // namespace
}  // namespace quendry
