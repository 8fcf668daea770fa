// Runs a command and records its wall time, the processor time it used (user and system,
// its children included), and the peak resident memory of the largest process in it (the
// command or any of its children).
//
//   run_timed RESULT_FILE COMMAND [ARG...]
//
// RESULT_FILE receives one line: seconds, peak KiB, exit status, processor seconds. The
// exit status of run_timed is the command's.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: run_timed RESULT_FILE COMMAND [ARG...]\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) {
    std::fprintf(stderr, "run_timed: fork: %s\n", std::strerror(errno));
    return 2;
  }
  if (child == 0) {
    execvp(argv[2], argv + 2);
    std::fprintf(stderr, "run_timed: %s: %s\n", argv[2], std::strerror(errno));
    _exit(127);
  }
  int wait_status = 0;
  rusage usage{};
  while (wait4(child, &wait_status, 0, &usage) < 0) {
    if (errno != EINTR) {
      std::fprintf(stderr, "run_timed: wait: %s\n", std::strerror(errno));
      return 2;
    }
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  const int status =
      WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);

  std::FILE* result = std::fopen(argv[1], "w");
  if (result == nullptr) {
    std::fprintf(stderr, "run_timed: %s: %s\n", argv[1], std::strerror(errno));
    return 2;
  }
  const auto seconds_of = [](const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
  };
  const double processor_seconds = seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
  std::fprintf(result, "%.6f %ld %d %.6f\n", elapsed.count(), usage.ru_maxrss, status,
               processor_seconds);
  if (std::fclose(result) != 0) {
    std::fprintf(stderr, "run_timed: %s: %s\n", argv[1], std::strerror(errno));
    return 2;
  }
  return status;
}
