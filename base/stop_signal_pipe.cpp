#include "base/stop_signal_pipe.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace quendry {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The handler can only reach the pipe through a global.
int signal_write_fd = -1;

void WriteSignalNumber(int number) {
  const int saved_errno = errno;
  const auto byte = static_cast<unsigned char>(number);
  // A full pipe already holds a signal to act on; this one may go.
  [[maybe_unused]] const ssize_t written = write(signal_write_fd, &byte, 1);
  errno = saved_errno;
}

void SetHandler(int number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // Restarting keeps the reads and writes of other threads free of EINTR.
  action.sa_flags = SA_RESTART;
  sigaction(number, &action, nullptr);
}

void DoNothing(int) {}

}  // namespace

StopSignalPipe::StopSignalPipe() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category());
  read_fd_ = fds[0];
  write_fd_ = fds[1];
  // The handler must never wait.
  fcntl(write_fd_, F_SETFL, O_NONBLOCK);
  signal_write_fd = write_fd_;
  for (const int number : kStopSignals) SetHandler(number, WriteSignalNumber);
}

StopSignalPipe::~StopSignalPipe() {
  for (const int number : kStopSignals) SetHandler(number, SIG_DFL);
  signal_write_fd = -1;
  close(read_fd_);
  close(write_fd_);
}

int StopSignalPipe::Next() {
  unsigned char byte = 0;
  while (read(read_fd_, &byte, 1) < 0 && errno == EINTR) {
  }
  return byte;
}

int StopSignalPipe::Poll() {
  pollfd waiting{read_fd_, POLLIN, 0};
  while (poll(&waiting, 1, 0) < 0 && errno == EINTR) {
  }
  return (waiting.revents & POLLIN) != 0 ? Next() : 0;
}

void StopSignalPipe::Wake() {
  const unsigned char byte = 0;
  [[maybe_unused]] const ssize_t written = write(write_fd_, &byte, 1);
}

// A handler that does nothing, rather than ignoring the signal, so that programs started
// from here get the default back.
void IgnoreFileSizeSignal() { SetHandler(SIGXFSZ, DoNothing); }

}  // namespace quendry
