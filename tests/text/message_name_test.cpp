/*
 * Tests how file names appear in messages. Names holding control or invalid bytes become
 * shell-style quoted pieces with $'...' escapes, while other names stay unchanged.
 * QuotedMessageName adds quotes only where escaping added none, and CQuotedName switches to
 * C-style double-quoted escapes in the same cases.
 */
#include "text/message_name.h"

#include <gtest/gtest.h>

#include <string>

namespace quendry {
namespace {

TEST(MessageNameTest, OnlyNamesWithControlCharactersOrBadBytesAreEscaped) {
  struct Row {
    std::string name;
    std::string shown;
  };
  // "a\nb" becomes 'a', then $'\n', then 'b'. A name opening with a control byte still starts with
  // ''. Bytes without a short escape appear in octal, so ESC is \033 and 0xFF is \377. An
  // apostrophe inside a quoted piece is written '\''.
  const Row rows[] = {
      {"plain.txt", "plain.txt"},
      {"/a b/it's é ?*.txt", "/a b/it's é ?*.txt"},
      {"a\nb", "'a'$'\\n''b'"},
      {"\nb", "''$'\\n''b'"},
      {"a\n", "'a'$'\\n'"},
      {"a\n\tb\r", "'a'$'\\n\\t''b'$'\\r'"},
      {"\a\b\f\v", "''$'\\a\\b\\f\\v'"},
      {"\x1b[31mred", "''$'\\033''[31mred'"},
      {"del\x7f", "'del'$'\\177'"},
      {"c1\xc2\x85", "'c1'$'\\302\\205'"},
      {"bad\xff.txt", "'bad'$'\\377''.txt'"},
      {"é\n", "'é'$'\\n'"},
      {"it's\n", "'it'\\''s'$'\\n'"},
      {"a\n'b", "'a'$'\\n'\\''b'"},
      {"back\\slash\n", "'back\\slash'$'\\n'"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(MessageName(row.name), row.shown) << row.name;
  }
}

TEST(MessageNameTest, QuotedFormAddsQuotesOnlyWhereEscapingDidNot) {
  EXPECT_EQ(QuotedMessageName("/out"), "'/out'");
  EXPECT_EQ(QuotedMessageName(""), "''");
  EXPECT_EQ(QuotedMessageName("/o\nut"), "'/o'$'\\n''ut'");
}

TEST(MessageNameTest, CQuotedFormEscapesOnlyNamesAMessageWouldEscape) {
  // No control or invalid byte, so the quotes and backslashes are left as they are.
  EXPECT_EQ(CQuotedName("a/it's \"é\" \\.txt"), "a/it's \"é\" \\.txt");
  EXPECT_EQ(CQuotedName("a/new\nline/\"q\"\\\x1b\xff"), "\"a/new\\nline/\\\"q\\\"\\\\\\033\\377\"");
}

}  // namespace
}  // namespace quendry
