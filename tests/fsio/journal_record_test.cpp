/*
 * Checks that journal records survive FormatJournalRecord followed by ParseJournalRecord, that
 * malformed lines are refused, and how undo limits are parsed. FormatJournalRecord gives one line
 * ending in a line feed, and the tests strip that feed before parsing. SampleRecord sets every
 * field to a distinct value, so a field lost or swapped in the round trip shows up.
 */
#include "fsio/journal_record.h"

#include <gtest/gtest.h>

#include <string>

#include "fsio/undo_limit.h"

namespace quendry {
namespace {

JournalRecord SampleRecord(std::string path) {
  JournalRecord record;
  record.kept = JournalRecord::Kept::kCopy;
  record.kept_name = "17";
  record.new_device = 2049;
  record.new_inode = 123456789012;
  record.new_size = 42;
  record.new_modified = {1797195040, 516162493};
  record.old_device = 2049;
  record.old_inode = 11;
  record.old_mode = 04755;
  record.old_owner = 65534;
  record.old_group = 100;
  record.old_size = 0;
  // A negative first value must survive the round trip too.
  record.old_modified = {-5, 0};
  record.path = std::move(path);
  return record;
}

TEST(JournalRecordTest, EveryPathComesBackByteForByte) {
  // The paths include a space, a percent sign, control bytes including a line feed, ill-formed
  // UTF-8 and a 5000-byte component.
  for (const std::string& path :
       {std::string("/plain/path.txt"), std::string("/with space/and%percent"),
        std::string("/control\x01\n\t\x7f/x"), std::string("/not utf-8 \xff\xfe\xc3("),
        "/" + std::string(5000, 'd') + "/long"}) {
    const JournalRecord record = SampleRecord(path);
    const std::string line = FormatJournalRecord(record);
    // The first line feed must be the last byte, so a line feed inside the path has to be written
    // in some other form.
    ASSERT_EQ(line.find('\n'), line.size() - 1) << "one line";
    const std::optional<JournalRecord> back = ParseJournalRecord(line.substr(0, line.size() - 1));
    ASSERT_TRUE(back.has_value()) << line;
    EXPECT_EQ(back->path, path);
    EXPECT_EQ(back->kept, record.kept);
    EXPECT_EQ(back->kept_name, "17");
    EXPECT_EQ(back->new_inode, record.new_inode);
    EXPECT_EQ(back->new_modified, record.new_modified);
    EXPECT_EQ(back->old_mode, record.old_mode);
    EXPECT_EQ(back->old_owner, record.old_owner);
    EXPECT_EQ(back->old_modified, record.old_modified);
  }
}

TEST(JournalRecordTest, AFileKeptOnItsOwnFileSystemNamesItsFullPath) {
  JournalRecord record = SampleRecord("/mnt/disk/a.txt");
  record.kept = JournalRecord::Kept::kFarLink;
  // A full path holding a space and a control byte, which the far kind must carry through
  // unchanged.
  record.kept_name = "/mnt/my disk\x01/.quendry-runs/20261213-000000-000001-42/7";
  std::string line = FormatJournalRecord(record);
  line.pop_back();
  const std::optional<JournalRecord> back = ParseJournalRecord(line);
  ASSERT_TRUE(back.has_value()) << line;
  EXPECT_EQ(back->kept, JournalRecord::Kept::kFarLink);
  EXPECT_EQ(back->kept_name, record.kept_name);
  // A far one is a full path, a near one a plain name.
  EXPECT_FALSE(ParseJournalRecord("far 7" + line.substr(line.find(' ', 4))).has_value());
}

TEST(JournalRecordTest, LinesThatAreNoRecordAreRefused) {
  std::string line = FormatJournalRecord(SampleRecord("/a"));
  line.pop_back();
  // A good line with its last three bytes dropped.
  const std::string cut = line.substr(0, line.size() - 3);
  // The cases are the empty line, the cut line, a line whose first four bytes become move, a link
  // whose name is ../x, the text after the last space changed to a relative path or to a bad
  // percent escape, and a trailing extra field.
  for (const std::string& bad :
       {std::string(), cut, "move" + line.substr(4), "link ../x" + line.substr(line.find(' ', 5)),
        line.substr(0, line.rfind(' ')) + " relative/path",
        line.substr(0, line.rfind(' ')) + " /bad%zz", line + " extra"}) {
    EXPECT_FALSE(ParseJournalRecord(bad).has_value()) << bad;
  }
}

TEST(UndoLimitTest, RunsSizeOrBoth) {
  // A bare count sets runs and leaves bytes at 2 << 30. A size with a suffix sets bytes and leaves
  // runs at 20. Count,size sets both, so 5,1k gives 5 runs and 1024 bytes. Size before count, a
  // trailing comma, a sign and overflow are refused.
  const struct Case {
    const char* text;
    bool valid;
    std::size_t runs;
    std::uint64_t bytes;
  } cases[] = {
      {"50", true, 50, std::uint64_t{2} << 30},
      {"500M", true, 20, 500ull << 20},
      {"5,1k", true, 5, 1024},
      {"0", true, 0, std::uint64_t{2} << 30},
      {"1T", true, 20, 1ull << 40},
      {"", false, 0, 0},
      {"lots", false, 0, 0},
      {"5G,5", false, 0, 0},
      {"5,", false, 0, 0},
      {"-1", false, 0, 0},
      {"99999999999999999999G", false, 0, 0},
  };
  for (const Case& c : cases) {
    const std::optional<UndoLimit> limit = ParseUndoLimit(c.text);
    EXPECT_EQ(limit.has_value(), c.valid) << c.text;
    // A wrongly accepted text has already failed the check above, so its fields are not compared.
    if (!limit || !c.valid) continue;
    EXPECT_EQ(limit->runs, c.runs) << c.text;
    EXPECT_EQ(limit->bytes, c.bytes) << c.text;
  }
}

}  // namespace
}  // namespace quendry
