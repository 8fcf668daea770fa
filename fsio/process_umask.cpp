#include "fsio/process_umask.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "fsio/unique_fd.h"

namespace quendry {

mode_t ProcessUmask() {
  // The kernel shows the mask in the process status; setting and restoring it instead
  // would briefly give every other thread's new files the wrong mode.
  const UniqueFd status(open("/proc/self/status", O_RDONLY | O_CLOEXEC));
  if (status.valid()) {
    char text[4096];
    const ssize_t got = read(status.get(), text, sizeof text - 1);
    if (got > 0) {
      text[got] = '\0';
      if (const char* line = std::strstr(text, "\nUmask:")) {
        return static_cast<mode_t>(std::strtoul(line + 7, nullptr, 8)) & 0777;
      }
    }
  }
  const mode_t mask = umask(022);
  umask(mask);
  return mask;
}

}  // namespace quendry
