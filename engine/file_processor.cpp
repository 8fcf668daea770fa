#include "engine/file_processor.h"

#include <sys/types.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "base/file_error.h"
#include "engine/block_reader.h"
#include "engine/condition_matcher.h"
#include "engine/line_operation.h"
#include "engine/operation.h"
#include "engine/replayed_start.h"
#include "engine/text_refused.h"
#include "engine/utf16_source.h"
#include "fsio/atomic_file_writer.h"
#include "fsio/background_writer.h"
#include "fsio/byte_source.h"
#include "fsio/input_file.h"
#include "fsio/process_umask.h"
#include "fsio/unchanged_check.h"
#include "text/byte_order_marks.h"
#include "text/text_detection.h"
#include "text/text_encoding.h"
#include "text/utf16_bytes.h"
#include "text/utf8.h"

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

// Whether the request's texts are literal ASCII ones (a pattern finds other characters in
// either reading of the same bytes), and so is what replaces them (written in either
// encoding alike).
bool TextsAreAscii(const OperationRequest& request) {
  return request.syntax == ConditionSyntax::kLiteral && IsAscii(request.condition) &&
         std::all_of(request.more_conditions.begin(), request.more_conditions.end(),
                     [](const std::string& condition) { return IsAscii(condition); }) &&
         (request.operation != Operation::kReplaceText || IsAscii(request.replacement));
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

// Text that is not processed at all, a read failure.
void RefuseUnreadable(TextLayout layout) {
  if (layout == TextLayout::kBinary) {
    throw TextRefused(TextRefused::Kind::kBinary);
  }
  if (layout == TextLayout::kUtf32) {
    throw TextRefused(TextRefused::Kind::kUtf32);
  }
}

// Puts the result in place past the guard, unless `commit` leaves that to the caller. A
// file that keeps no line has no result to write, except in place: there its result
// replaces it, empty. A file whose result is itself, when checked for that, is left alone.
FileOutcome Completed(FileOutcome outcome, bool in_place, const std::string& output_path,
                      AtomicFileWriter& writer, TargetGuard* guard, UnchangedCheck* unchanged,
                      bool commit) {
  if (unchanged != nullptr && unchanged->Settle(outcome.bytes_read)) {
    outcome.written = false;
    outcome.unchanged = true;
    outcome.bytes_written = 0;
    return outcome;
  }
  if (!writer.started() && in_place) writer.Start();
  outcome.written = writer.started();
  if (!commit) return outcome;
  writer.Commit(guard);
  if (outcome.written && guard != nullptr) guard->AfterCommit(output_path);
  outcome.warning = writer.warning();
  return outcome;
}

}  // namespace

struct FileProcessor::State {
  State(std::string_view encoding_name, std::size_t block, BinaryFiles binary)
      : encoding(encoding_name), reader(block), utf16_source(block), binary_files(binary) {}

  // The start of the input that decides how it is read: from the first block when that
  // holds it all, else read apart (blocks smaller than it), the first block then read
  // again.
  std::string_view DetectionWindow(RereadableSource& input, std::string_view& first_block);
  // How one pass takes the text of a source.
  struct Reading {
    const TextMatcher* needle;  // the condition, for operations 0 to 3
    bool validate;              // stop early once the source turns out not to be UTF-8
    std::size_t mark_skip;      // bytes of the mark at the source's start (0: read before it)
    Utf16Encoder* encoder;      // turns the kept text back into UTF-16; null for 8-bit text
  };
  // One pass over the source, starting with the first_block bytes ReadFirst left in the
  // reader; the file's mark is the output's signature. Returns false, having stopped
  // early, when the reading validates and the source turns out not to be UTF-8. A pass
  // that does not validate publishes what turns final as it goes (see ProcessStream).
  bool Pass(ByteSource& source, std::size_t first_block, ResultWriter& writer,
            const OperationRequest& request, const Reading& reading, YieldHook& yield,
            FileOutcome& outcome);
  // A pass over 8-bit text in code_page. Read as UTF-8, a UTF-8 mark of mark_size bytes is
  // the file's signature, not text.
  bool PassBytes(ByteSource& source, std::size_t first_block, const CodePage& code_page,
                 bool validate, std::size_t mark_size, ResultWriter& writer,
                 const OperationRequest& request, YieldHook& yield, FileOutcome& outcome);
  // The request's condition for text in code_page (null: UTF-16 text), if it has one.
  const TextMatcher* NeedleFor(const OperationRequest& request, const CodePage* code_page);
  void Flush(ResultWriter& writer, FileOutcome& outcome);
  // Flushes, then writes bytes that follow what was kept so far, from where they are.
  void WriteInPlace(ResultWriter& writer, FileOutcome& outcome, const char* begin, const char* end);
  // The output's size so far, a signature that will start it included.
  std::uint64_t OutputSize(const FileOutcome& outcome) const;
  // Back to an earlier OutputSize.
  void CutBack(ResultWriter& writer, FileOutcome& outcome, std::uint64_t size);
  // UTF-16 text in the byte order of `form`: lines end at LF or CR LF units, matching folds
  // code point by code point (an unpaired surrogate matches only itself), kept lines are
  // written in the same byte order. A byte-order mark is the file's signature. A last byte
  // that completes no unit is no text: it ends the output, after the last line's end,
  // whenever a line is kept, so the units before it stay whole.
  // `text` is read from its start.
  FileOutcome ProcessUtf16(ByteSource& text, ResultWriter& writer, const OperationRequest& request,
                           const TextForm& form, YieldHook& yield);

  struct CachedNeedle {
    const CodePage* code_page;
    std::string condition;
    std::vector<std::string> more_conditions;
    LetterCase letter_case;
    ConditionSyntax syntax;
    bool empty_matches;
    std::string replacement;
    std::unique_ptr<TextMatcher> needle;
  };

  TextEncoding encoding;
  BlockReader reader;
  Utf16Source utf16_source;
  BinaryFiles binary_files;
  bool background_writes = false;
  bool leave_unchanged = false;
  std::string backup_suffix;
  RunJournal* journal = nullptr;
  bool decide_every_reading = false;
  // The current file is processed into itself and checked for that: with no text beyond
  // its mark, its result is the file as it is, whatever the operation and line ends.
  bool no_text_left_alone = false;
  mode_t creation_mask = ProcessUmask();
  std::string window;               // the detection window, for blocks smaller than it
  std::string_view mark;            // the current file's mark, the output's signature
  char utf16_mark[2] = {};          // a UTF-16 file's mark, which `mark` then views
  std::string_view pass_signature;  // this pass's, written or not
  std::string_view signature;       // still to start the output
  std::string out;
  std::string decoded_out;  // kept text of UTF-16 text, before it is encoded into out
  std::vector<CachedNeedle> needles;
};

const TextMatcher* FileProcessor::State::NeedleFor(const OperationRequest& request,
                                                   const CodePage* code_page) {
  if (!UsesConditionText(request.operation)) return nullptr;
  // Whether a line holds the condition hangs on any match; text is cut or kept only where
  // some is matched.
  const bool empty_matches = request.operation == Operation::kRemoveLinesContaining ||
                             request.operation == Operation::kRemoveLinesNotContaining;
  for (const CachedNeedle& cached : needles) {
    if (cached.code_page == code_page && cached.condition == request.condition &&
        cached.more_conditions == request.more_conditions &&
        cached.letter_case == request.letter_case && cached.syntax == request.syntax &&
        cached.empty_matches == empty_matches && cached.replacement == request.replacement) {
      return cached.needle.get();
    }
  }
  // Keep one condition per code page: the window may change it between files.
  std::erase_if(needles, [&](const CachedNeedle& cached) { return cached.code_page == code_page; });
  std::vector<std::string> conditions{request.condition};
  conditions.insert(conditions.end(), request.more_conditions.begin(),
                    request.more_conditions.end());
  return needles
      .emplace_back(CachedNeedle{
          code_page, request.condition, request.more_conditions, request.letter_case,
          request.syntax, empty_matches, request.replacement,
          MakeConditionMatcher(
              conditions, request.syntax, request.letter_case, empty_matches, code_page,
              request.operation == Operation::kReplaceText ? &request.replacement : nullptr)})
      .needle.get();
}

void FileProcessor::State::Flush(ResultWriter& writer, FileOutcome& outcome) {
  if (out.empty()) return;
  out.insert(0, signature);
  signature = {};
  outcome.bytes_written += out.size();
  writer.Take(out);
}

void FileProcessor::State::WriteInPlace(ResultWriter& writer, FileOutcome& outcome,
                                        const char* begin, const char* end) {
  Flush(writer, outcome);
  if (!signature.empty()) {
    writer.Write(signature.data(), signature.size());
    outcome.bytes_written += signature.size();
    signature = {};
  }
  writer.Write(begin, static_cast<std::size_t>(end - begin));
  outcome.bytes_written += static_cast<std::size_t>(end - begin);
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

std::string_view FileProcessor::State::DetectionWindow(RereadableSource& input,
                                                       std::string_view& first_block) {
  if (first_block.size() >= kDetectionSize || first_block.size() < reader.capacity()) {
    return first_block.substr(0, kDetectionSize);
  }
  window.resize(kDetectionSize);
  input.Rewind();
  window.resize(input.Read(window.data(), window.size()));
  input.Rewind();
  first_block = reader.ReadFirst(input);
  return window;
}

bool FileProcessor::State::Pass(ByteSource& source, std::size_t first_block, ResultWriter& writer,
                                const OperationRequest& request, const Reading& reading,
                                YieldHook& yield, FileOutcome& outcome) {
  const bool validate = reading.validate;
  Utf16Encoder* const encoder = reading.encoder;
  const bool per_line = UsesConditionText(request.operation);
  LineOperation line_operation(request.operation, reading.needle, request.line_number,
                               request.line_ends);
  // Long stretches of kept input lines go out from the read buffer, with no copy of
  // their own, unless the writer copies them anyway.
  struct StretchesInPlace final : LineOperation::StretchWriter {
    StretchesInPlace(State& s, ResultWriter& w, FileOutcome& o) : state(s), writer(w), outcome(o) {}
    void WriteStretch(const char* begin, const char* end) override {
      state.WriteInPlace(writer, outcome, begin, end);
    }
    State& state;
    ResultWriter& writer;
    FileOutcome& outcome;
  } stretches_in_place(*this, writer, outcome);
  if (encoder == nullptr && !writer.CopiesWrites() &&
      LineOperation::KeepsOnlyInputLines(request.operation, request.line_ends)) {
    line_operation.WriteLongStretchesTo(&stretches_in_place);
  }
  pass_signature = mark;
  signature = pass_signature;
  reader.Start(first_block, reading.mark_skip);
  // The line rules write into out, or for UTF-16 text into decoded_out, which settle then
  // encodes into out.
  std::string& kept = encoder == nullptr ? out : decoded_out;
  const auto settle = [&] {
    if (encoder == nullptr) return;
    encoder->Encode(decoded_out, out);
    decoded_out.clear();
  };
  std::size_t validated = 0;  // leading bytes of a run known to be UTF-8
  // Where the output stood when a line too long for the buffer began.
  std::optional<std::uint64_t> long_line_start;
  for (;;) {
    const BlockReader::Run run = reader.Next(source);
    const char* begin = run.begin;
    const char* end = run.end;
    if (run.piece) {
      const char* piece_end = validate ? WholeUtf8SequencesEnd(begin, end) : end;
      if (validate && !IsValidUtf8(begin + validated, piece_end)) return false;
      if (!long_line_start) {
        // What came before the long line is final, and may go while the line is read.
        if (!validate) {
          Flush(writer, outcome);
          writer.Publish();
        }
        long_line_start = OutputSize(outcome);
      }
      const char* stop =
          piece_end == begin ? begin : line_operation.ApplyLinePiece(begin, piece_end, kept);
      settle();
      if (out.size() >= kFlushBytes) Flush(writer, outcome);
      yield.Yield();
      validated = static_cast<std::size_t>(piece_end - stop);
      reader.ResumeAt(stop);
      continue;
    }
    if (run.no_text && no_text_left_alone) {
      // An empty __init__.py, a file holding only a mark: nothing in it to change.
      writer.Write(signature.data(), signature.size());
      outcome.bytes_written += signature.size();
      signature = {};
      break;
    }
    if (begin == end && run.stalled) {
      // No line arrived whole: pass on what is final, then wait for the rest.
      if (!validate && !long_line_start) {
        Flush(writer, outcome);
        writer.Publish();
      }
      continue;
    }
    if (validate && !IsValidUtf8(begin + validated, end)) return false;
    validated = 0;
    if (long_line_start) {
      const auto* lf =
          static_cast<const char*>(std::memchr(begin, '\n', static_cast<std::size_t>(end - begin)));
      const char* next = lf == nullptr ? end : lf + 1;
      if (line_operation.FinishLine(begin, next, kept)) {
        settle();
      } else {
        // A character a piece cut short goes with the rest of the line.
        if (encoder != nullptr) encoder->Reset();
        CutBack(writer, outcome, *long_line_start);
      }
      long_line_start.reset();
      begin = next;
    }

    const std::size_t piece_limit = per_line ? kYieldBytes : static_cast<std::size_t>(end - begin);
    for (const char* piece = begin; piece < end;) {
      const char* piece_end = PieceEnd(piece, end, piece_limit);
      line_operation.Apply(piece, piece_end, kept);
      settle();
      if (out.size() >= kFlushBytes) Flush(writer, outcome);
      yield.Yield();
      piece = piece_end;
    }
    line_operation.SettleStretch(kept);
    // The empty line of a file without text had no line end to keep.
    if (run.no_text && request.line_ends == LineEnds::kKeep) out.clear();
    if (run.last) break;
    // Once the pass cannot start again, what it kept outside a long line is final: all of
    // it when the source stalled, else what was flushed.
    if (validate) continue;
    if (run.stalled) Flush(writer, outcome);
    writer.Publish();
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
  outcome.bytes_read = reader.bytes_read();
  outcome.lines_read = line_operation.lines_read();
  outcome.lines_removed = line_operation.lines_removed();
  outcome.lines_changed = line_operation.lines_changed();
  return true;
}

bool FileProcessor::State::PassBytes(ByteSource& source, std::size_t first_block,
                                     const CodePage& code_page, bool validate,
                                     std::size_t mark_size, ResultWriter& writer,
                                     const OperationRequest& request, YieldHook& yield,
                                     FileOutcome& outcome) {
  mark = kUtf8Mark.substr(0, code_page.is_utf8() ? mark_size : 0);
  return Pass(source, first_block, writer, request,
              {NeedleFor(request, &code_page), validate, mark.size(), nullptr}, yield, outcome);
}

FileOutcome FileProcessor::State::ProcessUtf16(ByteSource& text, ResultWriter& writer,
                                               const OperationRequest& request,
                                               const TextForm& form, YieldHook& yield) {
  mark = {utf16_mark, text.Read(utf16_mark, form.mark_size)};
  const bool big_endian = form.layout == TextLayout::kUtf16BigEndian;
  utf16_source.Start(text, big_endian);
  Utf16Encoder encoder(big_endian);
  FileOutcome outcome;
  const std::size_t first_block = reader.ReadFirst(utf16_source).size();
  Pass(utf16_source, first_block, writer, request,
       {NeedleFor(request, nullptr), false, 0, &encoder}, yield, outcome);
  const std::string_view form_mark = big_endian ? kUtf16BigEndianMark : kUtf16LittleEndianMark;
  outcome.reading = {form.layout, nullptr, form_mark.substr(0, form.mark_size)};
  const std::string_view lone_byte = utf16_source.lone_last_byte();
  if (writer.started() && !lone_byte.empty()) {
    writer.Write(lone_byte.data(), lone_byte.size());
    outcome.bytes_written += lone_byte.size();
  }
  outcome.bytes_read = mark.size() + utf16_source.bytes_read();
  return outcome;
}

FileProcessor::FileProcessor(std::string_view encoding, std::size_t block_size,
                             BinaryFiles binary_files)
    : state_(std::make_unique<State>(encoding, block_size, binary_files)) {
  state_->out.reserve(2 * kFlushBytes);
}

FileProcessor::~FileProcessor() = default;

void FileProcessor::WriteLargeOutputsInBackground(bool on) { state_->background_writes = on; }

void FileProcessor::LeaveUnchangedFiles(bool on) { state_->leave_unchanged = on; }

void FileProcessor::KeepReplacedFilesAs(std::string suffix) {
  state_->backup_suffix = std::move(suffix);
}

void FileProcessor::JournalReplacedFiles(RunJournal* journal) { state_->journal = journal; }

void FileProcessor::DecideEveryReading(bool on) { state_->decide_every_reading = on; }

FileOutcome FileProcessor::Process(InputFile& input, FilePlace output,
                                   const std::string& output_path, const OperationRequest& request,
                                   YieldHook& yield, TargetGuard* guard,
                                   std::unique_ptr<AtomicFileWriter>* uncommitted) {
  const bool in_place = input.IsAt(output);
  auto writer = std::make_unique<AtomicFileWriter>(std::move(output), output_path,
                                                   input.permissions() & ~state_->creation_mask,
                                                   input.permissions());
  writer->BackUpReplacedFile(state_->backup_suffix);
  writer->JournalReplacedFile(state_->journal);
  const FileOutcome outcome = ProcessToWriter(input, in_place, *writer, output_path, request, yield,
                                              guard, uncommitted == nullptr);
  if (uncommitted != nullptr && outcome.written) *uncommitted = std::move(writer);
  return outcome;
}

FileOutcome FileProcessor::ProcessToWriter(InputFile& input, bool in_place,
                                           AtomicFileWriter& writer, const std::string& output_path,
                                           const OperationRequest& request, YieldHook& yield,
                                           TargetGuard* guard, bool commit) {
  std::optional<UnchangedCheck> unchanged;
  if (state_->leave_unchanged && in_place) unchanged.emplace(writer, input);
  ResultWriter& checked = unchanged ? static_cast<ResultWriter&>(*unchanged) : writer;
  std::optional<BackgroundWriter> background;
  if (state_->background_writes && input.size() >= kBackgroundWriteSize) {
    try {
      background.emplace(checked);
    } catch (const std::system_error&) {
      // No thread to be had: the writes are made here.
    }
  }
  const FileOutcome outcome =
      ProcessText(input, background ? static_cast<ResultWriter&>(*background) : checked, request,
                  yield, unchanged.has_value());
  if (background) background->Drain();
  return Completed(outcome, in_place, output_path, writer, guard, unchanged ? &*unchanged : nullptr,
                   commit);
}

FileOutcome FileProcessor::ProcessInto(RereadableSource& input, ResultWriter& writer,
                                       const OperationRequest& request, YieldHook& yield) {
  return ProcessText(input, writer, request, yield, false);
}

FileOutcome FileProcessor::ProcessText(RereadableSource& input, ResultWriter& writer,
                                       const OperationRequest& request, YieldHook& yield,
                                       bool checked_in_place) {
  State& state = *state_;
  state.no_text_left_alone = checked_in_place;
  std::string_view first_block = state.reader.ReadFirst(input);
  const TextForm form =
      DetectTextForm(state.DetectionWindow(input, first_block), state.binary_files);
  RefuseUnreadable(form.layout);
  state.out.clear();
  state.decoded_out.clear();
  FileOutcome outcome;
  if (form.layout != TextLayout::kBytes) {
    input.Rewind();
    outcome = state.ProcessUtf16(input, writer, request, form, yield);
  } else {
    const TextEncoding& encoding = state.encoding;
    const CodePage* read_in = nullptr;
    const auto pass = [&](const CodePage& code_page, bool validate, std::size_t first) {
      read_in = &code_page;
      return state.PassBytes(input, first, code_page, validate, form.mark_size, writer, request,
                             yield, outcome);
    };
    // A UTF-8 mark is a signature only if the whole file is UTF-8.
    const bool same_in_both =
        form.mark_size == 0 &&
        (!UsesConditionText(request.operation) ||
         (TextsAreAscii(request) && encoding.fallback().matches_ascii_like_utf8()));
    if (!encoding.is_auto()) {
      pass(encoding.fallback(), false, first_block.size());
    } else if (same_in_both && !state.decide_every_reading) {
      pass(CodePage::Utf8(), false, first_block.size());
      read_in = nullptr;  // either reading would do, and neither was checked
    } else if (!pass(CodePage::Utf8(), true, first_block.size())) {
      // Not UTF-8 after all: start again in the legacy code page.
      input.Rewind();
      writer.Abandon();
      state.out.clear();
      outcome = FileOutcome();
      pass(encoding.fallback(), false, state.reader.ReadFirst(input).size());
    }
    outcome.reading = {form.layout, read_in, state.mark};
  }
  state.reader.Shrink();
  outcome.written = writer.started();
  return outcome;
}

FileOutcome FileProcessor::ProcessStream(ByteSource& source, ResultWriter& writer,
                                         const OperationRequest& request, YieldHook& yield) {
  State& state = *state_;
  const std::string_view first_block = state.reader.ReadFirst(source);
  const std::string_view window = first_block.substr(0, kDetectionSize);
  const TextForm form = DetectTextForm(window, state.binary_files);
  RefuseUnreadable(form.layout);
  state.out.clear();
  state.decoded_out.clear();
  FileOutcome outcome;
  if (form.layout != TextLayout::kBytes) {
    // The UTF-16 reading starts at the mark, which the window already took.
    state.window.assign(first_block);
    ReplayedStart text(state.window, source);
    outcome = state.ProcessUtf16(text, writer, request, form, yield);
  } else {
    const TextEncoding& encoding = state.encoding;
    const char* window_end = window.data() + window.size();
    // A character the window cuts short counts as whole; the rest of it is yet to come.
    if (first_block.size() == state.reader.capacity() || source.stalled()) {
      window_end = WholeUtf8SequencesEnd(window.data(), window_end);
    }
    const CodePage& code_page = encoding.is_auto() && IsValidUtf8(window.data(), window_end)
                                    ? CodePage::Utf8()
                                    : encoding.fallback();
    state.PassBytes(source, first_block.size(), code_page, false, form.mark_size, writer, request,
                    yield, outcome);
    outcome.reading = {form.layout, &code_page, state.mark};
  }
  writer.Publish();
  state.reader.Shrink();
  outcome.written = writer.started();
  return outcome;
}

}  // namespace quendry
