// Writes the benchmark corpus: a folder tree of many XML-like files and one large file.
// The same seed and scale always give the same bytes.
//
//   gen_corpus [--scale X] [--seed N] OUT_DIR
//
// OUT_DIR must be missing or empty; it receives tree/, big.xml and big-lf.xml.

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "bench/corpus_text.h"
#include "bench/split_mix.h"

namespace quendry {
namespace {

// At scale 1 the tree has 2000 files holding about 200 MB in all, and each big file is about 200
// MB; --scale multiplies every figure.
constexpr double kTreeFiles = 2000;
constexpr double kTreeBytes = 200.0 * 1000 * 1000;
constexpr double kBigBytes = 200.0 * 1000 * 1000;
constexpr uint64_t kDefaultSeed = 20261212;
// Generated text is written out whenever the buffer reaches 1 MiB, so memory stays near that size
// whatever the document size.
constexpr size_t kFlushBytes = 1 << 20;

namespace fs = std::filesystem;

struct Options {
  double scale = 1.0;
  uint64_t seed = kDefaultSeed;
  fs::path out_dir;
};

// Every error ends the process here, with status 2 for bad arguments or a non-empty folder and 1
// for failed file work.
[[noreturn]] void Fail(const std::string& message, int status) {
  std::fprintf(stderr, "gen_corpus: %s\n", message.c_str());
  std::exit(status);
}

// Arguments may come in any order. A flag given last with no value, a second folder, or any other
// word starting with '-' falls to the usage error.
Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--scale" && has_value) {
      char* end = nullptr;
      options.scale = std::strtod(argv[++i], &end);
      // !(scale > 0) also refuses NaN, which compares false, so the scale must lie in (0, 100].
      if (*end != '\0' || !(options.scale > 0) || options.scale > 100) {
        Fail("--scale wants a number above 0 and at most 100", 2);
      }
    } else if (arg == "--seed" && has_value) {
      char* end = nullptr;
      options.seed = std::strtoull(argv[++i], &end, 10);
      if (*end != '\0') Fail("--seed wants a whole number", 2);
    } else if (!arg.empty() && arg[0] != '-' && options.out_dir.empty()) {
      options.out_dir = arg;
    } else {
      Fail("usage: gen_corpus [--scale X] [--seed N] OUT_DIR", 2);
    }
  }
  if (options.out_dir.empty()) Fail("usage: gen_corpus [--scale X] [--seed N] OUT_DIR", 2);
  return options;
}

// A few levels: the root, six regions, four batches in each, three sets in each batch.
std::vector<fs::path> FolderLayout() {
  // The root comes first, then each region followed by its batches, and each batch by its sets: 1
  // + 6 × (1 + 4 × (1 + 3)) = 103 folders, any of which may receive a file.
  std::vector<fs::path> folders = {""};
  for (int region = 0; region < 6; ++region) {
    const fs::path region_dir = "region" + std::to_string(region);
    folders.push_back(region_dir);
    for (int batch = 0; batch < 4; ++batch) {
      const fs::path batch_dir = region_dir / ("batch" + std::to_string(batch));
      folders.push_back(batch_dir);
      for (int set = 0; set < 3; ++set)
        folders.push_back(batch_dir / ("set" + std::to_string(set)));
    }
  }
  return folders;
}

// Owns one output file opened for binary writing. Write empties the buffer it is given, so callers
// keep reusing one string.
class FileSink {
 public:
  explicit FileSink(const fs::path& path) : path_(path), file_(std::fopen(path.c_str(), "wb")) {
    if (file_ == nullptr) Fail(path_.string() + ": " + std::strerror(errno), 1);
  }
  ~FileSink() {
    if (file_ != nullptr) std::fclose(file_);
  }
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;

  void Write(std::string& buffer) {
    if (std::fwrite(buffer.data(), 1, buffer.size(), file_) != buffer.size()) {
      Fail(path_.string() + ": " + std::strerror(errno), 1);
    }
    written_ += buffer.size();
    buffer.clear();
  }

  void Close() {
    // fclose flushes the stdio buffer, so a late write error shows up here and ends the run.
    const int status = std::fclose(file_);
    file_ = nullptr;
    if (status != 0) Fail(path_.string() + ": " + std::strerror(errno), 1);
  }

  uint64_t written() const { return written_; }

 private:
  fs::path path_;
  std::FILE* file_;
  uint64_t written_ = 0;
};

// Writes one document of at least target_bytes (a little more: it ends on a whole line).
uint64_t WriteDocument(const fs::path& path, uint64_t target_bytes, CorpusText& text) {
  FileSink sink(path);
  std::string buffer;
  buffer.reserve(kFlushBytes + 4096);
  text.BeginDocument(buffer);
  // The loop stops once the bytes written plus the bytes buffered reach the target. The last line
  // can pass it, and EndDocument adds closing lines after that.
  while (sink.written() + buffer.size() < target_bytes) {
    text.AppendLine(buffer);
    if (buffer.size() >= kFlushBytes) sink.Write(buffer);
  }
  text.EndDocument(buffer);
  sink.Write(buffer);
  sink.Close();
  return sink.written();
}

void AddCounts(const CorpusCounts& from, CorpusCounts& to) {
  to.lines += from.lines;
  to.blank_lines += from.blank_lines;
  to.marker_lines += from.marker_lines;
}

void PrintSummary(const char* what, uint64_t files, uint64_t bytes, const CorpusCounts& counts) {
  const double lines = static_cast<double>(counts.lines);
  std::printf("%s: %llu files, %.1f MB, %llu lines, %.2f %% blank, %.2f %% with the marker\n", what,
              static_cast<unsigned long long>(files), static_cast<double>(bytes) / 1e6,
              static_cast<unsigned long long>(counts.lines),
              100.0 * static_cast<double>(counts.blank_lines) / lines,
              100.0 * static_cast<double>(counts.marker_lines) / lines);
}

void WriteTree(const Options& options) {
  const fs::path root = options.out_dir / "tree";
  const std::vector<fs::path> folders = FolderLayout();
  // Every folder is created before any file, so the random choice below may name any of them.
  for (const fs::path& folder : folders) fs::create_directories(root / folder);

  // One generator sets sizes, folders and each file's own seed, so the whole tree follows from
  // --seed.
  SplitMix layout(options.seed);
  // There is always at least one file: scale 0.0001 gives round(0.2) = 0, which is raised to 1.
  const auto file_count =
      static_cast<uint64_t>(std::max(1.0, std::round(kTreeFiles * options.scale)));
  const double mean_bytes = kTreeBytes * options.scale / static_cast<double>(file_count);
  uint64_t bytes = 0;
  CorpusCounts counts;
  for (uint64_t i = 0; i < file_count; ++i) {
    // Many small files and a few large ones; the mean stays at mean_bytes.
    const double u = layout.Unit();
    // The factor 0.02 + 2.94 u² is 0.02 at u = 0 and 0.755 at u = 0.5, and nears 2.96 as u nears
    // 1. Its average over [0, 1] is 0.02 + 0.98 = 1.
    const auto target = static_cast<uint64_t>(mean_bytes * (0.02 + 2.94 * u * u));
    const fs::path& folder = folders[layout.Below(folders.size())];
    // Names are unique across the tree: results land side by side in one output folder.
    char name[32];
    // Names are zero-padded to five digits, so file 42 becomes doc00042.xml; past 99999 the name
    // simply grows.
    std::snprintf(name, sizeof name, "doc%05llu.xml", static_cast<unsigned long long>(i));
    // Even-numbered files use LF and odd ones CRLF, and each file is seeded from the layout
    // generator.
    CorpusText text(layout.Next(), i % 2 == 0 ? LineEnds::kLf : LineEnds::kCrLf);
    bytes += WriteDocument(root / folder / name, target, text);
    AddCounts(text.counts(), counts);
  }
  PrintSummary("tree", file_count, bytes, counts);
}

void WriteBigFile(const Options& options, const char* name, uint64_t seed, LineEnds line_ends) {
  CorpusText text(seed, line_ends);
  const uint64_t bytes =
      WriteDocument(options.out_dir / name, static_cast<uint64_t>(kBigBytes * options.scale), text);
  PrintSummary(name, 1, bytes, text.counts());
}

int Run(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  std::error_code error;
  // Both checks take error, so neither throws. A failed check lets the run go on to
  // create_directories, which throws if the folder cannot be made.
  if (fs::exists(options.out_dir, error) && !fs::is_empty(options.out_dir, error)) {
    Fail(options.out_dir.string() + ": exists and is not empty", 2);
  }
  try {
    fs::create_directories(options.out_dir);
    WriteTree(options);
    // Each big file's seed is --seed mixed with its own constant, so the two seeds differ from
    // each other and from the tree's.
    WriteBigFile(options, "big.xml", options.seed ^ 0xB16F11EULL, LineEnds::kMixed);
    // Every line gets its CR: the most work line ends can take.
    WriteBigFile(options, "big-lf.xml", options.seed ^ 0xB16F11FULL, LineEnds::kLf);
  } catch (const fs::filesystem_error& e) {
    Fail(e.what(), 1);
  }
  return 0;
}

}  // namespace
}  // namespace quendry

int main(int argc, char** argv) { return quendry::Run(argc, argv); }
