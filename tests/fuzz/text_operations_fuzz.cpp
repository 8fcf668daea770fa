// The streaming engine against the whole-file model, on arbitrary bytes: every encoding,
// every operation, block sizes that cut lines anywhere, binary files refused or taken as
// bytes, buffers reused from file to file, letter case ignored or minded, one condition
// text or several, literal or PCRE2 patterns (the block path against whole-line matching),
// and replacing.
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/file_error.h"
#include "engine/file_processor.h"
#include "engine/line_ends.h"
#include "engine/operation.h"
#include "engine/pattern_matcher.h"
#include "engine/replacement_text.h"
#include "tests/fuzz/text_model.h"
#include "tests/support/process_paths.h"
#include "tests/support/split_lines.h"
#include "text/text_encoding.h"
#include "text/utf8.h"

namespace {

// The index data[0] % 4 picks one of these. The same index keys ProcessorFor's cache, so the model
// and the engine always get the same encoding name.
constexpr std::array<const char*, 4> kEncodings = {"utf-8", "windows-1252", "windows-1251", "auto"};
constexpr std::array<const char*, 3> kLineEnds = {"crlf", "lf", "keep"};
// Sizes run from one byte to 1 MiB, so engine blocks end inside lines, line ends and multi-byte
// characters. data[3] % 8 picks the size, and the next bit of data[3] / 8 picks binary handling.
constexpr std::array<std::size_t, 8> kBlockSizes = {1, 2, 3, 7, 16, 64, 4096, 1 << 20};
// The legacy code page of the C locale the target runs in.
constexpr const char* kLegacy = "windows-1252";

// Made once by LLVMFuzzerInitialize. Each input writes "in" and "out" here, and the entry count
// checked at the end assumes nothing else is in this folder.
std::filesystem::path folder;

// Aborting makes the fuzzer keep the input as a crash. The message names the comparison that
// differed.
void Fail(const char* what) {
  std::fprintf(stderr, "mismatch: %s\n", what);
  std::abort();
}

// The condition as a Unicode text: valid UTF-8 as it stands, else each byte as the
// character of that number.
std::string ConditionText(std::string_view raw) {
  // Invalid UTF-8 is taken byte by byte as characters 0 to 255, so every condition handed on is
  // valid UTF-8.
  if (quendry::IsValidUtf8(raw.data(), raw.data() + raw.size())) return std::string(raw);
  std::string text;
  for (const char c : raw) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      text.push_back(c);
    } else {
      // A byte of 0x80 or more becomes two UTF-8 bytes. For example, 0xE9 gives 0xC0|3 = 0xC3,
      // then 0x80|0x29 = 0xA9.
      text.push_back(static_cast<char>(0xC0 | byte >> 6));
      text.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
    }
  }
  return text;
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // The file is read in binary mode so CR LF pairs reach the comparison unchanged.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Processors are cached per (encoding, block size, binary) for the whole run, at most 4 × 8 × 2 =
// 64. Their buffers are therefore reused from input to input, which exercises any state carried
// between files.
quendry::FileProcessor& ProcessorFor(std::size_t encoding, std::size_t block, bool binary) {
  static std::map<std::tuple<std::size_t, std::size_t, bool>,
                  std::unique_ptr<quendry::FileProcessor>>
      processors;
  auto& processor = processors[{encoding, block, binary}];
  if (!processor) {
    processor = std::make_unique<quendry::FileProcessor>(
        kEncodings[encoding], kBlockSizes[block],
        binary ? quendry::BinaryFiles::kProcessAsBytes : quendry::BinaryFiles::kRefuse);
  }
  return *processor;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The C locale matches kLegacy, which the model is given as the legacy code page.
  // QUENDRY_ENCODING is removed so the outcome does not hang on the caller's environment.
  setenv("LC_ALL", "C", 1);
  unsetenv("QUENDRY_ENCODING");
  std::string pattern = std::filesystem::exists("/dev/shm") ? "/dev/shm/quendry-fuzz-XXXXXX"
                                                            : "/tmp/quendry-fuzz-XXXXXX";
  // mkdtemp rewrites the XXXXXX in place, so it needs the writable data of a non-const string.
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  folder = pattern;
  // At exit, the folder and whatever is left in it are removed, and errors are ignored.
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The five header bytes are encoding, operation, line number, block and binary, then condition
  // size and flags. Everything after the condition is the file.
  if (size < 5) return 0;
  const std::size_t encoding = data[0] % kEncodings.size();
  const int operation = data[1] % 7;
  // The byte is read as signed, so n spans -128..127. For example, 0xFF gives -1.
  const auto line_number = static_cast<std::int16_t>(static_cast<std::int8_t>(data[2]));
  const std::size_t block = data[3] % kBlockSizes.size();
  const bool binary = data[3] / kBlockSizes.size() % 2 == 1;
  // The condition length is 0..7 and never runs past the bytes given.
  const std::size_t condition_size = std::min<std::size_t>(data[4] % 8, size - 5);
  // The fields of data[4] overlap rather than using separate bits. For example, 100 gives size 100
  // % 8 = 4, line ends 12 % 3 = 0 ("crlf"), case 4 % 2 = 0, several 2 % 2 = 0, and patterns 1 % 2
  // = 1.
  const std::size_t line_ends = data[4] / 8 % kLineEnds.size();
  const bool case_sensitive = data[4] / 24 % 2 == 1;
  const bool several = data[4] / 48 % 2 == 1;
  const bool patterns = data[4] / 96 % 2 == 1;
  // Several: the condition's bytes, split at each comma.
  std::vector<std::string> conditions;
  const std::string_view raw(reinterpret_cast<const char*>(data + 5), condition_size);
  for (std::size_t from = 0;;) {
    // Without "several", comma stays npos and substr takes the rest as one text. With it, "a,,b"
    // gives "a", "", "b", so empty texts are kept.
    const std::size_t comma = several ? raw.find(',', from) : std::string_view::npos;
    conditions.push_back(ConditionText(raw.substr(from, comma - from)));
    if (comma == std::string_view::npos) break;
    from = comma + 1;
  }
  // Replacing: the last condition text is the replacement, whatever its line ends.
  std::string replacement;
  // Only operation 6 with at least two texts gets a replacement. Otherwise the replacement stays
  // empty.
  if (operation == 6 && conditions.size() > 1) {
    replacement = conditions.back();
    conditions.pop_back();
    // CR and LF bytes are dropped so the replacement cannot put a line end inside a kept line.
    std::erase_if(replacement, [](char c) { return c == '\n' || c == '\r'; });
  }
  // The split loop pushes at least one text, so front() always exists.
  const std::string& condition = conditions.front();
  const std::vector<std::string> more_conditions(conditions.begin() + 1, conditions.end());
  // Inputs whose patterns or replacement Check rejects with PatternError are skipped; neither side
  // is run. The replacement is checked only for operation 6.
  if (patterns) {
    try {
      for (const std::string& pattern : conditions) {
        quendry::PatternMatcher::Check(pattern, operation == 6 ? &replacement : nullptr);
      }
    } catch (const quendry::PatternError&) {
      return 0;
    }
  }
  const std::string bytes(reinterpret_cast<const char*>(data + 5 + condition_size),
                          size - 5 - condition_size);

  // The line splitter is compared with the model's first, on the raw bytes, before any decoding.
  if (quendry::SplitLines(bytes) != quendry::fuzz::ModelLines(bytes)) Fail("line splitter");

  const std::filesystem::path input = folder / "in";
  const std::filesystem::path output = folder / "out";
  // The temporary stream is closed at the end of this statement, so the whole input is on disk
  // before processing starts.
  std::ofstream(input, std::ios::binary) << bytes;
  // The output from the previous input is removed, so the existence checks below reflect this
  // input alone.
  std::filesystem::remove(output);
  const quendry::OperationRequest request{
      static_cast<quendry::Operation>(operation),
      condition,
      line_number,
      quendry::ParseLineEnds(kLineEnds[line_ends]),
      case_sensitive ? quendry::LetterCase::kMatched : quendry::LetterCase::kIgnored,
      more_conditions,
      patterns ? quendry::ConditionSyntax::kPattern : quendry::ConditionSyntax::kLiteral,
      replacement};
  quendry::NoYield no_yield;
  // The model works from the same bytes and settings. Its refusal text must equal the engine's
  // exception message word for word.
  const quendry::fuzz::ModelResult model =
      quendry::fuzz::ModelOutput(bytes, operation, condition, line_number, kEncodings[encoding],
                                 kLegacy, binary, kLineEnds[line_ends],
                                 {.more_conditions = more_conditions,
                                  .case_sensitive = case_sensitive,
                                  .patterns = patterns,
                                  .replacement = replacement});
  quendry::FileOutcome outcome;
  try {
    outcome = quendry::ProcessPaths(ProcessorFor(encoding, block, binary), input, output, request,
                                    no_yield);
  } catch (const quendry::ReplacementNotWritable& failure) {
    if (model.refusal != failure.what()) Fail("replacement not writable");
    return 0;
  } catch (const quendry::PatternTooComplex& failure) {
    if (model.refusal != failure.what()) Fail("pattern too complex");
    // A pattern refusal, like a read refusal, must leave no output file behind.
    if (std::filesystem::exists(output)) Fail("file of a complex pattern written");
    return 0;
  } catch (const quendry::FileError& error) {
    // Only failures at the read stage stand for the model's refusals. A FileError from any other
    // stage is a mismatch.
    if (error.stage() != quendry::FileError::Stage::kRead || model.refusal != error.what()) {
      Fail("refusal");
    }
    if (std::filesystem::exists(output)) Fail("refused file written");
    return 0;
  }
  if (!model.refusal.empty()) Fail("not refused");
  const std::optional<std::string>& expected = model.output;
  // The model gives nullopt when no line is kept, which must match an unwritten output. The
  // written flag must agree with whether the file exists.
  if (outcome.written != std::filesystem::exists(output)) Fail("written flag");
  const std::optional<std::string> streamed =
      outcome.written ? std::optional(ReadAll(output)) : std::nullopt;
  if (streamed != expected) Fail("streamed output");
  // The engine must count every input byte read, and report 0 bytes written when it wrote nothing.
  if (outcome.bytes_read != bytes.size()) Fail("bytes read");
  if (outcome.bytes_written != (streamed ? streamed->size() : 0)) Fail("bytes written");
  // The folder should hold "in", plus "out" when written. Any further entry is a temporary file
  // the engine left.
  const auto entries = std::distance(std::filesystem::directory_iterator(folder), {});
  if (entries != (outcome.written ? 2 : 1)) Fail("temporary file left");
  return 0;
}
