/*
 * Reads a file into lines through the engine's InputFile and line splitter. Writes a result file
 * through AtomicFileWriter with a CR LF appended, using the mode the process umask allows.
 */
#include "tests/support/text_file.h"

#include "engine/atomic_file_writer.h"
#include "engine/input_file.h"
#include "engine/line_splitter.h"
#include "engine/process_umask.h"

namespace quendry {

std::vector<std::string> SplitLines(std::string_view bytes) {
  std::vector<std::string> lines;
  const char* p = bytes.data();
  const char* end = p + bytes.size();
  do {
    const LineSpan line = LineAt(p, end);
    lines.emplace_back(line.begin, line.content_end);
    p = line.next;
  } while (p != end);
  return lines;
}

std::vector<std::string> ReadFileLines(const std::string& path) {
  // Reads in 64 KiB steps, growing the buffer and then trimming it to what arrived. A short read
  // ends the loop, and a file whose size is an exact multiple needs one last read that returns
  // zero.
  constexpr std::size_t kChunk = 1 << 16;
  InputFile file(path);
  std::string bytes;
  std::size_t got = 0;
  do {
    const std::size_t old_size = bytes.size();
    bytes.resize(old_size + kChunk);
    got = file.Read(bytes.data() + old_size, kChunk);
    bytes.resize(old_size + got);
  } while (got == kChunk);
  return SplitLines(bytes);
}

void WriteResultFile(const std::string& path, std::string_view text) {
  // 0666 without the umask bits: with umask 022 the file gets 0644.
  AtomicFileWriter writer(path, 0666 & ~ProcessUmask());
  writer.Write(text.data(), text.size());
  writer.Write("\r\n", 2);
  writer.Commit();
}

}  // namespace quendry
