/*
 * Pins down the whole-line reference model in fuzz::ModelOutput with small windows-1252 examples,
 * because the processor tests compare against it. Apply ends each line with LF, runs the model
 * with LF output, and splits the result back into lines; an absent output becomes no lines. The
 * tests cover each operation number, operation texts that are not recognised, and an empty
 * condition.
 */
#include "tests/fuzz/text_model.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/operation.h"

namespace quendry {
namespace {

using Lines = std::vector<std::string>;

// n is the line number that only operation 4 reads. Values out of range, such as 0, -3 or 3 for
// two lines, remove nothing.
struct Case {
  int operation;
  Lines lines;
  std::string condition;
  std::int16_t n;
  Lines expected;
};

// The lines the model keeps of a windows-1252 file of these lines, each ended by LF.
Lines Apply(int operation, const Lines& lines, std::string_view condition, std::int16_t n = 0) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\n";
  const std::optional<std::string> output =
      fuzz::ModelOutput(bytes, operation, condition, n, "windows-1252", "windows-1252", false, "lf")
          .output;
  return output ? fuzz::ModelLines(*output) : Lines{};
}

// Operation 2 removes in one pass: "aabb" loses its middle "ab", and the "ab" that this leaves is
// kept. Operation 3 keeps non-overlapping matches in the line's case: "aaa" with "aa" gives "aa",
// "Banana" with "A" gives "aaa", and a line with no match is dropped. Operation 5 drops only empty
// lines, keeping lines of spaces or tabs.
TEST(TextModelTest, Examples) {
  const Case kCases[] = {
      {0, {"<ITEM id=1/>"}, "Item", 0, {}},
      {1, {"<ITEM id=1/>"}, "Item", 0, {"<ITEM id=1/>"}},
      {2, {"<ITEM id=1/>"}, "Item", 0, {"< id=1/>"}},
      {3, {"<ITEM id=1/>"}, "Item", 0, {"ITEM"}},
      {0, {"a b", "xa,bx"}, "a,b", 0, {"a b"}},
      {1, {"a b", "xa,bx"}, "a,b", 0, {"xa,bx"}},
      {0, {"x", "", "x"}, "x", 0, {""}},
      {1, {"x", "", "x"}, "x", 0, {"x", "x"}},
      {5, {"x", "", "x"}, "x", 0, {"x", "x"}},
      {5, {"   ", "\t"}, "x", 0, {"   ", "\t"}},
      {1, {"   ", ""}, " ", 0, {"   "}},
      {4, {"only"}, "x", 1, {}},
      {4, {"a", "", "c"}, "x", 2, {"a", "c"}},
      {4, {"a", "b"}, "x", 0, {"a", "b"}},
      {4, {"a", "b"}, "x", -3, {"a", "b"}},
      {4, {"a", "b"}, "x", 3, {"a", "b"}},
      {2, {"ITEM", ""}, "item", 0, {"", ""}},
      {2, {"aabb"}, "ab", 0, {"ab"}},
      {2, {"xAbAByab"}, "ab", 0, {"xy"}},
      {3, {"aaaa"}, "aa", 0, {"aaaa"}},
      {3, {"aaa"}, "aa", 0, {"aa"}},
      {3, {"Banana"}, "A", 0, {"aaa"}},
      {3, {"Ab-x-ab-AB", "none", ""}, "ab", 0, {"AbabAB"}},
      {0, {"ABC", "xyz"}, "b", 0, {"xyz"}},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(Apply(c.operation, c.lines, c.condition, c.n), c.expected)
        << "operation " << c.operation << ", condition '" << c.condition << "'";
  }
}

// Each text here must act as operation 0, the empty one included. The line holding "drop" in lower
// case is removed by the condition "DROP".
TEST(TextModelTest, UnknownOperationTextActsAsTheFirst) {
  const Lines lines = {"keep", "drop me"};
  for (const std::string_view text :
       {"", "remove all lines containing those characters", "Remove those characters "}) {
    EXPECT_EQ(Apply(static_cast<int>(OperationFromText(text)), lines, "DROP"), Lines{"keep"})
        << text;
  }
}

// Since nothing matches, operations 0 and 2 change nothing, and operations 1 and 3 keep no line.
TEST(TextModelTest, EmptyConditionOccursNowhere) {
  const Lines lines = {"abc", ""};
  EXPECT_EQ(Apply(0, lines, ""), lines);
  EXPECT_EQ(Apply(1, lines, ""), Lines{});
  EXPECT_EQ(Apply(2, lines, ""), lines);
  EXPECT_EQ(Apply(3, lines, ""), Lines{});
}

}  // namespace
}  // namespace quendry
