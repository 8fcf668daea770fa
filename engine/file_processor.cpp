#include "engine/file_processor.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "engine/atomic_file_writer.h"
#include "engine/input_file.h"
#include "engine/line_operation.h"
#include "engine/needle.h"
#include "engine/operation.h"
#include "engine/text_encoding.h"
#include "engine/utf16_text.h"
#include "engine/utf8.h"

namespace quendry {
namespace {

// Operations 0 to 3 yield after at most this many bytes, so at least every this many
// lines.
constexpr std::size_t kYieldBytes = 4096;
constexpr std::size_t kUtf16MarkSize = 2;
constexpr std::size_t kFlushBytes = std::size_t{512} << 10;

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool UsesCondition(Operation operation) {
  return operation != Operation::kRemoveLineNumber && operation != Operation::kRemoveBlankLines;
}

// Where a piece of a block ends: after the last LF within limit bytes, or after the line
// that crosses that limit.
const char* PieceEnd(const char* begin, const char* end, std::size_t limit) {
  if (static_cast<std::size_t>(end - begin) <= limit) return end;
  if (const auto* lf = static_cast<const char*>(memrchr(begin, '\n', limit))) return lf + 1;
  const auto* lf = static_cast<const char*>(
      std::memchr(begin + limit, '\n', static_cast<std::size_t>(end - begin) - limit));
  return lf == nullptr ? end : lf + 1;
}

// Where the bytes end once a UTF-8 sequence that the buffer cuts short is left out.
const char* WholeCharactersEnd(const char* begin, const char* end) {
  for (const char* p = end; p > begin && end - p < 4;) {
    const auto byte = static_cast<unsigned char>(*--p);
    if ((byte & 0xC0) == 0x80) continue;
    const std::ptrdiff_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return end - p < length ? p : end;
  }
  return end;
}

}  // namespace

struct FileProcessor::State {
  State(std::string_view encoding_name, std::size_t block)
      : encoding(encoding_name), block_size(block) {}

  // Fills the buffer from the start of the input; returns the bytes read.
  std::size_t ReadFirstBlock(InputFile& input);
  // One pass over the input in one code page, starting with the first_block bytes
  // ReadFirstBlock left in the buffer. Returns false, having stopped early, when
  // `validate` is set and the input turns out not to be UTF-8.
  bool Pass(InputFile& input, std::size_t first_block, AtomicFileWriter& writer,
            const OperationRequest& request, const CodePage& code_page, bool validate,
            YieldHook& yield, FileOutcome& outcome);
  void EnsureCapacity(std::size_t capacity);
  const Needle& NeedleFor(std::string_view condition, const CodePage& code_page);
  void Flush(AtomicFileWriter& writer, FileOutcome& outcome);
  // Takes back what was output since it had `size` bytes.
  void CutBack(AtomicFileWriter& writer, FileOutcome& outcome, std::uint64_t size);

  struct CachedNeedle {
    const CodePage* code_page;
    std::string condition;
    Needle needle;
  };

  TextEncoding encoding;
  std::size_t block_size;
  std::unique_ptr<char[]> buffer;
  std::size_t buffer_capacity = 0;
  std::string out;
  std::vector<CachedNeedle> needles;
};

void FileProcessor::State::EnsureCapacity(std::size_t capacity) {
  if (capacity <= buffer_capacity) return;
  auto grown = std::make_unique_for_overwrite<char[]>(capacity);
  if (buffer_capacity > 0) std::memcpy(grown.get(), buffer.get(), buffer_capacity);
  buffer = std::move(grown);
  buffer_capacity = capacity;
}

const Needle& FileProcessor::State::NeedleFor(std::string_view condition,
                                              const CodePage& code_page) {
  for (const CachedNeedle& cached : needles) {
    if (cached.code_page == &code_page && cached.condition == condition) return cached.needle;
  }
  // Keep one condition per code page: the window may change it between files.
  std::erase_if(needles,
                [&](const CachedNeedle& cached) { return cached.code_page == &code_page; });
  return needles
      .emplace_back(CachedNeedle{&code_page, std::string(condition), Needle(condition, code_page)})
      .needle;
}

void FileProcessor::State::Flush(AtomicFileWriter& writer, FileOutcome& outcome) {
  if (out.empty()) return;
  writer.Write(out.data(), out.size());
  outcome.bytes_written += out.size();
  out.clear();
}

void FileProcessor::State::CutBack(AtomicFileWriter& writer, FileOutcome& outcome,
                                   std::uint64_t size) {
  if (size >= outcome.bytes_written) {
    out.resize(static_cast<std::size_t>(size - outcome.bytes_written));
    return;
  }
  out.clear();
  if (size == 0) {
    writer.Abandon();
  } else {
    writer.CutBackTo(size);
  }
  outcome.bytes_written = size;
}

std::size_t FileProcessor::State::ReadFirstBlock(InputFile& input) {
  EnsureCapacity(kUtf16MarkSize);  // a whole byte-order mark, however small the block
  return input.Read(buffer.get(), buffer_capacity);
}

bool FileProcessor::State::Pass(InputFile& input, std::size_t first_block, AtomicFileWriter& writer,
                                const OperationRequest& request, const CodePage& code_page,
                                bool validate, YieldHook& yield, FileOutcome& outcome) {
  const Operation operation = OperationFromText(request.operation_text);
  const bool per_line = UsesCondition(operation);
  LineOperation line_operation(operation,
                               per_line ? &NeedleFor(request.condition, code_page) : nullptr,
                               request.line_number);
  std::size_t filled = 0;
  std::size_t validated = 0;  // leading bytes of the buffer known to be UTF-8
  // Where the output stood when a line too long for the buffer began.
  std::optional<std::uint64_t> long_line_start;
  std::size_t got = first_block;
  outcome.bytes_read = 0;
  for (bool first = true;; first = false) {
    if (!first) got = input.Read(buffer.get() + filled, buffer_capacity - filled);
    const bool at_end = got < buffer_capacity - filled;
    filled += got;
    outcome.bytes_read += got;
    const char* begin = buffer.get();
    const char* end = begin + filled;
    if (!at_end) {
      const auto* lf = static_cast<const char*>(memrchr(begin, '\n', filled));
      if (lf == nullptr) {
        // A line longer than the buffer goes on piece by piece, so that memory stays
        // bounded whatever its length; the buffer grows only when a piece gets nowhere.
        const char* piece_end = validate ? WholeCharactersEnd(begin, end) : end;
        if (validate && !IsValidUtf8(begin + validated, piece_end)) return false;
        if (!long_line_start) long_line_start = outcome.bytes_written + out.size();
        const char* stop =
            piece_end == begin ? begin : line_operation.ApplyLinePiece(begin, piece_end, out);
        if (out.size() >= kFlushBytes) Flush(writer, outcome);
        yield.Yield();
        const auto consumed = static_cast<std::size_t>(stop - begin);
        std::memmove(buffer.get(), stop, filled - consumed);
        filled -= consumed;
        validated = static_cast<std::size_t>(piece_end - stop);
        if (consumed < filled) EnsureCapacity(buffer_capacity * 2);
        continue;
      }
      end = lf + 1;
    } else if (outcome.bytes_read == 0) {
      // No bytes at all: one empty line.
      static constexpr char kOneEmptyLine[] = "\n";
      begin = kOneEmptyLine;
      end = begin + 1;
    }
    if (validate && !IsValidUtf8(begin + validated, end)) return false;
    validated = 0;
    if (long_line_start) {
      const auto* lf =
          static_cast<const char*>(std::memchr(begin, '\n', static_cast<std::size_t>(end - begin)));
      const char* next = lf == nullptr ? end : lf + 1;
      if (!line_operation.FinishLine(begin, next, out)) {
        CutBack(writer, outcome, *long_line_start);
      }
      long_line_start.reset();
      begin = next;
    }

    const std::size_t piece_limit = per_line ? kYieldBytes : end - begin;
    for (const char* piece = begin; piece < end;) {
      const char* piece_end = PieceEnd(piece, end, piece_limit);
      line_operation.Apply(piece, piece_end, out);
      if (out.size() >= kFlushBytes) Flush(writer, outcome);
      yield.Yield();
      piece = piece_end;
    }
    if (at_end) break;
    const std::size_t rest = static_cast<std::size_t>(buffer.get() + filled - end);
    std::memmove(buffer.get(), end, rest);
    filled = rest;
  }
  Flush(writer, outcome);
  return true;
}

FileProcessor::FileProcessor(std::string_view encoding, std::size_t block_size)
    : state_(std::make_unique<State>(encoding, std::max<std::size_t>(block_size, 1))) {
  state_->EnsureCapacity(state_->block_size);
  state_->out.reserve(2 * kFlushBytes);
}

FileProcessor::~FileProcessor() = default;

FileOutcome FileProcessor::Process(const std::string& input_path, const std::string& output_path,
                                   const OperationRequest& request, YieldHook& yield) {
  InputFile input(input_path);
  AtomicFileWriter writer(output_path);
  State& state = *state_;
  const std::size_t first_block = state.ReadFirstBlock(input);
  if (StartsWithUtf16Mark(state.buffer.get(), first_block)) {
    input.Rewind();
    return ProcessUtf16File(input, writer, request, yield);
  }
  state.out.clear();
  FileOutcome outcome;

  const TextEncoding& encoding = state.encoding;
  const bool same_in_both =
      !UsesCondition(OperationFromText(request.operation_text)) ||
      (IsAscii(request.condition) && encoding.fallback().matches_ascii_like_utf8());
  if (!encoding.is_auto()) {
    state.Pass(input, first_block, writer, request, encoding.fallback(), false, yield, outcome);
  } else if (same_in_both) {
    state.Pass(input, first_block, writer, request, CodePage::Utf8(), false, yield, outcome);
  } else if (!state.Pass(input, first_block, writer, request, CodePage::Utf8(), true, yield,
                         outcome)) {
    // Not UTF-8 after all: start again in the legacy code page.
    input.Rewind();
    writer.Abandon();
    state.out.clear();
    outcome = FileOutcome();
    state.Pass(input, state.ReadFirstBlock(input), writer, request, encoding.fallback(), false,
               yield, outcome);
  }
  outcome.written = writer.started();
  writer.Commit();
  // Give back memory a very long line took.
  if (state.buffer_capacity > 4 * state.block_size) {
    state.buffer_capacity = 0;
    state.buffer.reset();
    state.EnsureCapacity(state.block_size);
  }
  return outcome;
}

}  // namespace quendry
