/*
 * Checks how DetectTextForm sorts the start of a file into a TextLayout with a mark size, and how
 * the whole FileProcessor turns each kind of file into output or a read refusal. The first two
 * tests pass byte strings straight to DetectTextForm under both BinaryFiles settings. FileKindTest
 * writes each input into a TempFolder and runs ProcessPaths at three block sizes. It requires the
 * same bytes from every block size, no leftover temporary file, and an old output left untouched
 * whenever reading fails.
 */
#include "text/text_detection.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/file_error.h"
#include "engine/file_processor.h"
#include "engine/operation.h"
#include "tests/engine/wide_text.h"
#include "tests/support/process_paths.h"
#include "tests/support/temp_folder.h"

namespace quendry {
namespace {

using namespace std::string_literals;

// Passed as the big-endian flag of Utf16Bytes and Utf32Bytes. With false as the third argument of
// Utf16Bytes, the cases below expect no mark.
constexpr bool kLittle = false;
constexpr bool kBig = true;
// The s suffix builds the string from the whole literal. Built from a plain char pointer, it would
// stop at the first NUL and lose the rest.
const std::string kPngStart = "\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\x01\0"s;

// mark_size counts the leading bytes taken as a mark, and is 0 when the result is kBinary. So a
// UTF-8 mark followed by a NUL gives kBinary with 0, while a UTF-16BE mark decides the layout even
// with no NUL after it. Unmarked UTF-16 needs enough lines: two Cyrillic CR LF lines pass. An odd
// last byte or a surrogate pair cut at the end still counts as UTF-16, while a control unit or an
// unpaired surrogate inside the text does not.
TEST(DetectTextFormTest, MarksDecideAndNulBytesInTheirPatternTellWideText) {
  const struct {
    const char* name;
    std::string start;
    TextLayout layout;
    std::size_t mark_size;
  } kCases[] = {
      {"empty", "", TextLayout::kBytes, 0},
      {"8-bit text", "plain \xE4\n", TextLayout::kBytes, 0},
      {"UTF-8 mark", "\xEF\xBB\xBFx\n", TextLayout::kBytes, 3},
      {"UTF-8 mark then NUL", "\xEF\xBB\xBFx\0\n"s, TextLayout::kBinary, 0},
      {"UTF-16LE mark", Utf16Bytes(u"a", kLittle), TextLayout::kUtf16LittleEndian, 2},
      {"UTF-16BE mark", Utf16Bytes(u"a", kBig), TextLayout::kUtf16BigEndian, 2},
      {"UTF-16BE mark, no NUL", "\xFE\xFF\x4E\x2D"s, TextLayout::kUtf16BigEndian, 2},
      {"UTF-32LE mark", "\xFF\xFE\0\0a\0\0\0"s, TextLayout::kUtf32, 4},
      {"UTF-32BE mark", "\0\0\xFE\xFF"s, TextLayout::kUtf32, 4},
      {"one short LE line", Utf16Bytes(u"hi", kLittle, false), TextLayout::kUtf16LittleEndian, 0},
      {"one short BE line", Utf16Bytes(u"hi", kBig, false), TextLayout::kUtf16BigEndian, 0},
      {"LE lines", Utf16Bytes(u"a\nb\n", kLittle, false), TextLayout::kUtf16LittleEndian, 0},
      {"odd last byte", Utf16Bytes(u"ab", kLittle, false) + "c", TextLayout::kUtf16LittleEndian, 0},
      {"Cyrillic lines", Utf16Bytes(u"Привет, мир\r\nЕщё\r\n", kLittle, false),
       TextLayout::kUtf16LittleEndian, 0},
      {"Chinese lines with U+4E00", Utf16Bytes(u"一二三\r\n四五六\r\n", kBig, false),
       TextLayout::kUtf16BigEndian, 0},
      {"pair cut at the end", Utf16Bytes(u"ab\xD83D", kLittle, false),
       TextLayout::kUtf16LittleEndian, 0},
      {"supplementary characters", Utf16Bytes(u"a\U0001F600b", kBig, false),
       TextLayout::kUtf16BigEndian, 0},
      {"UTF-32LE", Utf32Bytes(U"hi\n", kLittle), TextLayout::kUtf32, 0},
      {"UTF-32BE", Utf32Bytes(U"\U0001F600 x\n", kBig), TextLayout::kUtf32, 0},
      // Not enough sign of UTF-16: refused rather than guessed.
      {"one Cyrillic line", Utf16Bytes(u"Привет, мир\r\n", kLittle, false), TextLayout::kBinary, 0},
      {"PNG", kPngStart, TextLayout::kBinary, 0},
      {"stray NUL in 8-bit text", "abc\0def\n"s, TextLayout::kBinary, 0},
      {"NUL units", "a\0\0\0\0\0b\0"s, TextLayout::kBinary, 0},
      {"control characters", Utf16Bytes(u"ab\x01", kLittle, false), TextLayout::kBinary, 0},
      {"C1 control characters", Utf16Bytes(u"ab\x85", kLittle, false), TextLayout::kBinary, 0},
      {"unpaired surrogate", Utf16Bytes(u"a\xD800z", kLittle, false), TextLayout::kBinary, 0},
      {"NULs at both positions", "a\0\0b"s, TextLayout::kBinary, 0},
  };
  // Every case runs under kRefuse, and its name is streamed into any failure so the failing row
  // shows.
  for (const auto& c : kCases) {
    const TextForm form = DetectTextForm(c.start, BinaryFiles::kRefuse);
    EXPECT_EQ(form.layout, c.layout) << c.name;
    EXPECT_EQ(form.mark_size, c.mark_size) << c.name;
  }
}

// With kProcessAsBytes nothing is guessed without a mark: PNG-like bytes, unmarked UTF-16 and
// unmarked UTF-32 all come back as kBytes with no mark.
TEST(DetectTextFormTest, BinaryAsBytesGuessesNothingWithoutAMark) {
  for (const std::string& start :
       {kPngStart, Utf16Bytes(u"hi\n", kLittle, false), Utf32Bytes(U"hi\n", kBig)}) {
    const TextForm form = DetectTextForm(start, BinaryFiles::kProcessAsBytes);
    EXPECT_EQ(form.layout, TextLayout::kBytes);
    EXPECT_EQ(form.mark_size, 0u);
  }
  // A mark still counts. The UTF-16BE mark gives UTF-16BE, and a UTF-8 mark followed by a NUL
  // keeps mark_size 3, where kRefuse gave kBinary with 0.
  EXPECT_EQ(DetectTextForm(Utf16Bytes(u"a", kBig), BinaryFiles::kProcessAsBytes).layout,
            TextLayout::kUtf16BigEndian);
  EXPECT_EQ(DetectTextForm("\xEF\xBB\xBF\0"s, BinaryFiles::kProcessAsBytes).mark_size, 3u);
}

// The whole processor: what each kind of file gives, at every block size.
class FileKindTest : public ::testing::Test {
 protected:
  // The output bytes (nothing when no file was written), or the read failure's text.
  std::string Process(const std::string& bytes, int operation, std::string_view condition,
                      BinaryFiles binary_files = BinaryFiles::kRefuse) {
    const std::string input = folder_.Write("in.txt", bytes);
    // The output is filled with "old" first, so a refusal can be shown to leave an existing output
    // as it was.
    const std::string output = folder_.Write("out.txt", "old");
    std::string result;
    // Block size 1 splits every unit and line end. The sizes 3 and kBlockSize must give the same
    // bytes.
    for (const std::size_t block_size :
         {std::size_t{1}, std::size_t{3}, FileProcessor::kBlockSize}) {
      FileProcessor processor("auto", block_size, binary_files);
      NoYield no_yield;
      const OperationRequest request{static_cast<Operation>(operation), std::string(condition), 0};
      std::string got;
      try {
        ProcessPaths(processor, input, output, request, no_yield);
        got = ReadBytes(output);
      } catch (const FileError& error) {
        // Refusals must come from the read stage. Their text is prefixed with "refused: " so it
        // compares like an output.
        EXPECT_EQ(error.stage(), FileError::Stage::kRead);
        EXPECT_EQ(ReadBytes(output), "old") << "an old output was changed";
        got = std::string("refused: ") + error.what();
      }
      // The two entries are in.txt and out.txt; a third one would be a temporary file left behind.
      EXPECT_EQ(folder_.EntryCount(), 2) << "a temporary file was left";
      // Block size 1 runs first and only sets result. Each later size is compared with the one
      // before it, so all three must agree.
      if (block_size > 1) {
        EXPECT_EQ(got, result) << "block " << block_size;
      }
      result = got;
    }
    return result;
  }

  TempFolder folder_;
};

TEST_F(FileKindTest, EachKindOfFileGivesItsOutputOrARefusal) {
  // kDetectionSize x's come first, so the NUL lands past the first kDetectionSize bytes. The file
  // is then processed as text: operation 0 with "nul" drops the "NUL \0 here" line regardless of
  // case, leaving the x line and "last", each ended by CR LF. In the other NUL case, the NUL sits
  // at index kDetectionSize - 1 and the file is refused.
  std::string late_nul(kDetectionSize, 'x');
  late_nul += "\nNUL \0 here\nlast\n"s;
  // A UTF-32 file is refused even under kProcessAsBytes when it has a mark. Unmarked UTF-16LE is
  // processed and written back as unmarked UTF-16LE with CR LF ends, its "ÉTÉ" line dropped by a
  // lower-case condition.
  const struct {
    const char* name;
    std::string input;
    int operation;
    std::string condition;
    BinaryFiles binary_files;
    // Under kProcessAsBytes the PNG-like start is plain text. Operation 2 deletes "PNG" ignoring
    // case, and each lone LF becomes CR LF while the existing CR LF stays one. The CR before IHDR
    // stays as it is, and the unended last line gains CR LF. Likewise "h\0i\0\n\0" under operation
    // 5 is two lines, "h\0i\0" and "\0", each given CR LF.
    std::string output;
  } kCases[] = {
      {"PNG-like bytes", kPngStart, 5, "", BinaryFiles::kRefuse,
       "refused: Binary file: not processed"},
      {"UTF-32", Utf32Bytes(U"one\ntwo\n", kLittle), 0, "one", BinaryFiles::kRefuse,
       "refused: UTF-32 text is not supported"},
      {"UTF-32 with a mark", Utf32Bytes(U"\uFEFFone\n", kBig), 5, "", BinaryFiles::kProcessAsBytes,
       "refused: UTF-32 text is not supported"},
      {"UTF-16LE without a mark",
       Utf16Bytes(u"Keep\nDROP \u00C9T\u00C9\nkeep 中文\n", kLittle, false), 0, "\xC3\xA9t\xC3\xA9",
       BinaryFiles::kRefuse, Utf16Bytes(u"Keep\r\nkeep 中文\r\n", kLittle, false)},
      {"UTF-16BE without a mark", Utf16Bytes(u"\u0416ук\r\nмуха\r\n", kBig, false), 2, "У",
       BinaryFiles::kRefuse, Utf16Bytes(u"\u0416к\r\nмха\r\n", kBig, false)},
      {"NUL at the first block's end", std::string(kDetectionSize - 1, 'x') + "\0\n"s, 5, "",
       BinaryFiles::kRefuse, "refused: Binary file: not processed"},
      {"NUL after the first block", late_nul, 0, "nul", BinaryFiles::kRefuse,
       std::string(kDetectionSize, 'x') + "\r\nlast\r\n"},
      {"binary as bytes", kPngStart, 2, "png", BinaryFiles::kProcessAsBytes,
       "\x89\r\n\x1A\r\n\0\0\0\rIHDR\0\0\x01\0\r\n"s},
      {"unmarked UTF-16 as bytes", "h\0i\0\n\0"s, 5, "", BinaryFiles::kProcessAsBytes,
       "h\0i\0\r\n\0\r\n"s},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Process(c.input, c.operation, c.condition, c.binary_files), c.output) << c.name;
  }
}

}  // namespace
}  // namespace quendry
