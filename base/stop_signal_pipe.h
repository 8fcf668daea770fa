#pragma once

namespace quendry {

// While an object lives, SIGINT, SIGTERM and SIGHUP no longer end the process: each one
// writes its number to a pipe, and the program reads it there when it suits it and stops
// its work cleanly. Handlers rather than blocked signals, so programs started meanwhile
// get the usual dispositions back. One object at a time.
class StopSignalPipe {
 public:
  // Throws std::system_error when the pipe cannot be made.
  StopSignalPipe();
  ~StopSignalPipe();
  StopSignalPipe(const StopSignalPipe&) = delete;
  StopSignalPipe& operator=(const StopSignalPipe&) = delete;

  // Readable when a signal is waiting.
  int fd() const { return read_fd_; }

  // Waits for the next signal and returns its number, or 0 once Wake was called.
  int Next();
  // The number of a signal that waits, or 0 at once when none does. One reader at a time.
  int Poll();
  void Wake();

 private:
  int read_fd_ = -1;
  int write_fd_ = -1;
};

// A write beyond the file size limit (`ulimit -f`) then fails with "File too large"
// instead of killing the process.
void IgnoreFileSizeSignal();

}  // namespace quendry
