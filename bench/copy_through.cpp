// The floor for any program that reads the bytes it edits: copies each listed file through a
// buffer into OUT_DIR (same name, flat), with the I/O pattern quendry-cli uses for a new
// output (block reads, an unnamed file named once written) and no other work.
//
//   copy_through OUT_DIR LIST_FILE
//
// LIST_FILE holds the input paths, each ended by a NUL byte.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr std::size_t kBlockSize = std::size_t{1} << 20;

bool Fail(const std::string& what) {
  std::fprintf(stderr, "copy_through: %s: %s\n", what.c_str(), std::strerror(errno));
  return false;
}

bool CopyThrough(const std::string& input, const std::string& out_dir, char* buffer) {
  const int in = open(input.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return Fail(input);
  const int out = open(out_dir.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
  if (out < 0) return Fail(out_dir);
  bool ok = true;
  for (;;) {
    const ssize_t got = read(in, buffer, kBlockSize);
    if (got <= 0) {
      ok = got == 0 || Fail(input);
      break;
    }
    if (write(out, buffer, static_cast<std::size_t>(got)) != got) {
      ok = Fail(out_dir);
      break;
    }
  }
  const std::string name = out_dir + "/" + input.substr(input.rfind('/') + 1);
  const std::string descriptor = "/proc/self/fd/" + std::to_string(out);
  if (ok && linkat(AT_FDCWD, descriptor.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
    ok = Fail(name);
  }
  close(out);
  close(in);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: copy_through OUT_DIR LIST_FILE\n");
    return 2;
  }
  std::ifstream list(argv[2], std::ios::binary);
  if (!list) {
    std::fprintf(stderr, "copy_through: cannot read %s\n", argv[2]);
    return 2;
  }
  const auto buffer = std::make_unique<char[]>(kBlockSize);
  for (std::string input; std::getline(list, input, '\0');) {
    if (!CopyThrough(input, argv[1], buffer.get())) return 1;
  }
  return 0;
}
