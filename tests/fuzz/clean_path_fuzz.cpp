// CleanPath against its description: every run of k slashes becomes ceil(k/2) slashes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "filelist/path_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path(reinterpret_cast<const char*>(data), size);
  std::string expected;
  // Builds the expected text independently: bytes other than slashes are copied, and each maximal
  // run of slashes is replaced as a whole.
  for (std::size_t i = 0; i < path.size();) {
    std::size_t run = 0;
    while (i + run < path.size() && path[i + run] == '/') ++run;
    if (run == 0) {
      expected.push_back(path[i++]);
      continue;
    }
    // (run + 1) / 2 is ceil(run / 2), so one slash stays one, while two or three become two.
    expected.append((run + 1) / 2, '/');
    i += run;
  }
  if (quendry::CleanPath(path) != expected) {
    // Aborting makes the fuzzer keep this input as a crash.
    std::fprintf(stderr, "CleanPath mismatch\n");
    std::abort();
  }
  return 0;
}
