/*
 * Tests that the sample list joins the full paths of the regular files in a program's Samples
 * folder with "|", in the order the folder lists them. It also checks that a missing or empty
 * folder gives empty text, and that splitting cuts at every bar.
 */
#include "samples/sample_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace quendry {
namespace {

TEST(SampleListTest, JoinsFullPathsInListingOrder) {
  TempFolder program;
  program.Write("Samples/harbour.xml", "x");
  program.Write("Samples/.notes", "x");
  program.Write("Samples/deck.xml", "x");
  program.MakeFolder("Samples/folder.xml");

  std::vector<std::string> listed;
  // The expected order comes from the folder listing itself. The hidden .notes file counts and the
  // folder named folder.xml does not, which leaves three paths.
  for (const auto& entry : std::filesystem::directory_iterator(program.Path("Samples"))) {
    if (entry.is_regular_file()) listed.push_back(entry.path().string());
  }
  ASSERT_EQ(listed.size(), 3u);
  const std::string text = SampleListText(program.root());
  EXPECT_EQ(text, listed[0] + "|" + listed[1] + "|" + listed[2]);
  EXPECT_EQ(SplitSampleList(text), listed);
  EXPECT_EQ(SamplesFolderOf(program.root()), program.Path("Samples"));
}

TEST(SampleListTest, MissingOrEmptyFolderGivesEmptyText) {
  TempFolder program;
  EXPECT_EQ(SampleListText(program.root()), "");
  program.MakeFolder("Samples");
  EXPECT_EQ(SampleListText(program.root()), "");
}

TEST(SampleListTest, SplitsAtEveryBar) {
  using ::testing::ElementsAre;
  EXPECT_THAT(SplitSampleList(""), ::testing::IsEmpty());
  EXPECT_THAT(SplitSampleList("/a.xml"), ElementsAre("/a.xml"));
  EXPECT_THAT(SplitSampleList("/a.xml|/b.xml"), ElementsAre("/a.xml", "/b.xml"));
  // A doubled bar gives an empty piece and a trailing bar gives an empty last piece, so nothing is
  // dropped.
  EXPECT_THAT(SplitSampleList("/a.xml||/b.xml|"), ElementsAre("/a.xml", "", "/b.xml", ""));
}

}  // namespace
}  // namespace quendry
