#include "engine/file_processor.h"

#include <sys/types.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <system_error>
#include <vector>

#include "base/file_error.h"
#include "engine/atomic_file_writer.h"
#include "engine/background_writer.h"
#include "engine/input_file.h"
#include "engine/line_operation.h"
#include "engine/needle.h"
#include "engine/operation.h"
#include "engine/process_umask.h"
#include "engine/text_detection.h"
#include "engine/text_encoding.h"
#include "engine/utf16_text.h"
#include "engine/utf8.h"

namespace quendry {
namespace {

// Operations 0 to 3 yield after at most this many bytes, so at least every this many
// lines.
constexpr std::size_t kYieldBytes = 4096;
constexpr std::size_t kFlushBytes = std::size_t{512} << 10;
// Inputs from this size on are worth a writing thread of their own.
constexpr off_t kBackgroundWriteSize = off_t{4} << 20;

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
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

// Puts the result in place past the guard. A file that keeps no line has no result to
// write, except in place: there its result replaces it, empty.
FileOutcome Completed(FileOutcome outcome, const InputFile& input, const std::string& output_path,
                      AtomicFileWriter& writer, TargetGuard* guard) {
  if (!writer.started() && input.IsAt(output_path)) writer.Start();
  outcome.written = writer.started();
  writer.Commit(guard);
  if (outcome.written && guard != nullptr) guard->AfterCommit(output_path);
  outcome.warning = writer.warning();
  return outcome;
}

}  // namespace

struct FileProcessor::State {
  State(std::string_view encoding_name, std::size_t block, BinaryFiles binary)
      : encoding(encoding_name), block_size(block), binary_files(binary) {}

  // Fills the buffer from the start of the input; returns the bytes read.
  std::size_t ReadFirstBlock(InputFile& input);
  // The start of the input that decides how it is read: from the first block when that
  // holds it all, else read apart (blocks smaller than it), the first block then read
  // again.
  std::string_view DetectionWindow(InputFile& input, std::size_t& first_block);
  // One pass over the input in one code page, starting with the first_block bytes
  // ReadFirstBlock left in the buffer. Returns false, having stopped early, when
  // `validate` is set and the input turns out not to be UTF-8. Read as UTF-8, a UTF-8
  // mark of mark_size bytes is the file's signature, not text.
  bool Pass(InputFile& input, std::size_t first_block, ResultWriter& writer,
            const OperationRequest& request, const CodePage& code_page, bool validate,
            YieldHook& yield, FileOutcome& outcome);
  void EnsureCapacity(std::size_t capacity);
  const Needle& NeedleFor(std::string_view condition, const CodePage& code_page);
  void Flush(ResultWriter& writer, FileOutcome& outcome);
  // The output's size so far, a signature that will start it included.
  std::uint64_t OutputSize(const FileOutcome& outcome) const;
  // Back to an earlier OutputSize.
  void CutBack(ResultWriter& writer, FileOutcome& outcome, std::uint64_t size);

  struct CachedNeedle {
    const CodePage* code_page;
    std::string condition;
    Needle needle;
  };

  TextEncoding encoding;
  std::size_t block_size;
  BinaryFiles binary_files;
  bool background_writes = false;
  mode_t creation_mask = ProcessUmask();
  std::unique_ptr<char[]> buffer;
  std::size_t buffer_capacity = 0;
  std::string window;               // the detection window, for blocks smaller than it
  std::size_t mark_size = 0;        // of the current file's UTF-8 mark
  std::string_view pass_signature;  // this pass's, written or not
  std::string_view signature;       // still to start the output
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

void FileProcessor::State::Flush(ResultWriter& writer, FileOutcome& outcome) {
  if (out.empty()) return;
  out.insert(0, signature);
  signature = {};
  outcome.bytes_written += out.size();
  writer.Take(out);
}

std::uint64_t FileProcessor::State::OutputSize(const FileOutcome& outcome) const {
  return signature.size() + outcome.bytes_written + out.size();
}

void FileProcessor::State::CutBack(ResultWriter& writer, FileOutcome& outcome, std::uint64_t size) {
  const std::uint64_t unwritten_start = signature.size() + outcome.bytes_written;
  if (size >= unwritten_start) {
    out.resize(static_cast<std::size_t>(size - unwritten_start));
    return;
  }
  out.clear();
  if (size <= pass_signature.size()) {
    // Nothing kept after all: no output, and the signature waits for a kept line again.
    writer.Abandon();
    outcome.bytes_written = 0;
    signature = pass_signature;
  } else {
    writer.CutBackTo(size);
    outcome.bytes_written = size;
  }
}

std::size_t FileProcessor::State::ReadFirstBlock(InputFile& input) {
  EnsureCapacity(kUtf8Mark.size());  // a whole mark, however small the block
  return input.Read(buffer.get(), buffer_capacity);
}

std::string_view FileProcessor::State::DetectionWindow(InputFile& input, std::size_t& first_block) {
  if (first_block >= kDetectionSize || first_block < buffer_capacity) {
    return {buffer.get(), std::min(first_block, kDetectionSize)};
  }
  window.resize(kDetectionSize);
  input.Rewind();
  window.resize(input.Read(window.data(), window.size()));
  input.Rewind();
  first_block = ReadFirstBlock(input);
  return window;
}

bool FileProcessor::State::Pass(InputFile& input, std::size_t first_block, ResultWriter& writer,
                                const OperationRequest& request, const CodePage& code_page,
                                bool validate, YieldHook& yield, FileOutcome& outcome) {
  const Operation operation = request.operation;
  const bool per_line = UsesConditionText(operation);
  LineOperation line_operation(operation,
                               per_line ? &NeedleFor(request.condition, code_page) : nullptr,
                               request.line_number, request.line_ends);
  const std::size_t signature_size = code_page.is_utf8() ? mark_size : 0;
  pass_signature = kUtf8Mark.substr(0, signature_size);
  signature = pass_signature;
  std::size_t skip = signature_size;  // the mark before the first line
  std::size_t filled = 0;
  std::size_t validated = 0;  // leading bytes of the buffer known to be UTF-8
  // Where the output stood when a line too long for the buffer began.
  std::optional<std::uint64_t> long_line_start;
  std::size_t got = first_block;
  bool no_text = false;  // nothing after the mark: one empty line without a line end
  outcome.bytes_read = 0;
  for (bool first = true;; first = false) {
    if (!first) got = input.Read(buffer.get() + filled, buffer_capacity - filled);
    const bool at_end = got < buffer_capacity - filled;
    filled += got;
    outcome.bytes_read += got;
    const char* begin = buffer.get() + skip;
    const char* end = buffer.get() + filled;
    if (!at_end) {
      const auto* lf = static_cast<const char*>(memrchr(begin, '\n', filled - skip));
      if (lf == nullptr) {
        // A line longer than the buffer goes on piece by piece, so that memory stays
        // bounded whatever its length; the buffer grows only when a piece gets nowhere.
        const char* piece_end = validate ? WholeCharactersEnd(begin, end) : end;
        if (validate && !IsValidUtf8(begin + validated, piece_end)) return false;
        if (!long_line_start) long_line_start = OutputSize(outcome);
        const char* stop =
            piece_end == begin ? begin : line_operation.ApplyLinePiece(begin, piece_end, out);
        if (out.size() >= kFlushBytes) Flush(writer, outcome);
        yield.Yield();
        const auto consumed = static_cast<std::size_t>(stop - buffer.get());
        std::memmove(buffer.get(), stop, filled - consumed);
        filled -= consumed;
        validated = static_cast<std::size_t>(piece_end - stop);
        skip = 0;
        if (consumed < filled) EnsureCapacity(buffer_capacity * 2);
        continue;
      }
      end = lf + 1;
    } else if (outcome.bytes_read == signature_size) {
      // No bytes after the mark: one empty line.
      static constexpr char kOneEmptyLine[] = "\n";
      begin = kOneEmptyLine;
      end = begin + 1;
      no_text = true;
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

    const std::size_t piece_limit = per_line ? kYieldBytes : static_cast<std::size_t>(end - begin);
    for (const char* piece = begin; piece < end;) {
      const char* piece_end = PieceEnd(piece, end, piece_limit);
      line_operation.Apply(piece, piece_end, out);
      if (out.size() >= kFlushBytes) Flush(writer, outcome);
      yield.Yield();
      piece = piece_end;
    }
    skip = 0;
    if (at_end) break;
    const std::size_t rest = static_cast<std::size_t>(buffer.get() + filled - end);
    std::memmove(buffer.get(), end, rest);
    filled = rest;
  }
  if (no_text && request.line_ends == LineEnds::kKeep && out == "\n") {
    // The empty line was kept, and it had no line end to keep.
    out.clear();
  }
  if (out.empty() && !writer.started() &&
      line_operation.lines_read() > line_operation.lines_removed()) {
    // Only lines without bytes were kept (an empty last line has no end to keep): the
    // result is still a file, the signature alone.
    writer.Write(signature.data(), signature.size());
    outcome.bytes_written += signature.size();
    signature = {};
  }
  Flush(writer, outcome);
  outcome.lines_read = line_operation.lines_read();
  outcome.lines_removed = line_operation.lines_removed();
  outcome.lines_changed = line_operation.lines_changed();
  return true;
}

FileProcessor::FileProcessor(std::string_view encoding, std::size_t block_size,
                             BinaryFiles binary_files)
    : state_(
          std::make_unique<State>(encoding, std::max<std::size_t>(block_size, 1), binary_files)) {
  state_->EnsureCapacity(state_->block_size);
  state_->out.reserve(2 * kFlushBytes);
}

FileProcessor::~FileProcessor() = default;

void FileProcessor::WriteLargeOutputsInBackground(bool on) { state_->background_writes = on; }

FileOutcome FileProcessor::Process(const std::string& input_path, const std::string& output_path,
                                   const OperationRequest& request, YieldHook& yield,
                                   TargetGuard* guard) {
  InputFile input(input_path);
  AtomicFileWriter writer(output_path, input.permissions() & ~state_->creation_mask);
  std::optional<BackgroundWriter> background;
  if (state_->background_writes && input.size() >= kBackgroundWriteSize) {
    try {
      background.emplace(writer);
    } catch (const std::system_error&) {
      // No thread to be had: the writes are made here.
    }
  }
  const FileOutcome outcome = ProcessInto(
      input, background ? static_cast<ResultWriter&>(*background) : writer, request, yield);
  if (background) background->Drain();
  return Completed(outcome, input, output_path, writer, guard);
}

FileOutcome FileProcessor::ProcessInto(InputFile& input, ResultWriter& writer,
                                       const OperationRequest& request, YieldHook& yield) {
  State& state = *state_;
  std::size_t first_block = state.ReadFirstBlock(input);
  const TextForm form =
      DetectTextForm(state.DetectionWindow(input, first_block), state.binary_files);
  switch (form.layout) {
    case TextLayout::kBinary:
      throw FileError(FileError::Stage::kRead, "Binary file: not processed");
    case TextLayout::kUtf32:
      throw FileError(FileError::Stage::kRead, "UTF-32 text is not supported");
    case TextLayout::kUtf16LittleEndian:
    case TextLayout::kUtf16BigEndian:
      input.Rewind();
      return ProcessUtf16File(input, writer, request, form, yield);
    case TextLayout::kBytes:
      break;
  }
  state.mark_size = form.mark_size;
  state.out.clear();
  FileOutcome outcome;

  const TextEncoding& encoding = state.encoding;
  // A UTF-8 mark is a signature only if the whole file is UTF-8.
  const bool same_in_both =
      state.mark_size == 0 &&
      (!UsesConditionText(request.operation) ||
       (IsAscii(request.condition) && encoding.fallback().matches_ascii_like_utf8()));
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
  // Give back memory a very long line took.
  if (state.buffer_capacity > 4 * state.block_size) {
    state.buffer_capacity = 0;
    state.buffer.reset();
    state.EnsureCapacity(state.block_size);
  }
  outcome.written = writer.started();
  return outcome;
}

}  // namespace quendry
