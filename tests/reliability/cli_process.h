#pragma once

#include <sys/types.h>

#include <sys/resource.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quendry {

// How a quendry-cli child ended.
struct CliExit {
  int status = -1;       // the exit status, or -1 when a signal ended it
  int signal = 0;        // the signal that ended it, or 0
  long peak_rss_kb = 0;  // its peak resident memory
};

// A limit on the child's resources, as `ulimit` sets it: RLIMIT_FSIZE, RLIMIT_NOFILE...
struct ResourceLimit {
  int resource;
  rlim_t value;
};

// quendry-cli run as a child process, its standard output and error going to files,
// optionally under a resource limit.
class CliProcess {
 public:
  CliProcess(const std::vector<std::string>& args, const std::string& stderr_path,
             std::optional<ResourceLimit> limit = std::nullopt);
  ~CliProcess();
  CliProcess(const CliProcess&) = delete;
  CliProcess& operator=(const CliProcess&) = delete;

  pid_t pid() const { return pid_; }
  void Kill();
  void Signal(int number);
  CliExit Wait();

 private:
  pid_t pid_ = -1;
};

// Runs the command line in this process; returns its exit status, its standard error in err.
int RunCliInProcess(const std::vector<std::string>& args, std::string& err);

// What a run in a child process gave: its exit status (-1 when it did not exit), its
// standard error.
struct ChildRun {
  int status = -1;
  std::string err;
};

// Runs the command line in a child process once `prepare` has set the child up there;
// prepare ends the child (_exit) where it cannot.
ChildRun RunCliInChild(const std::vector<std::string>& args, const std::function<void()>& prepare);

// Runs quendry-cli to its end.
CliExit RunCliProcess(const std::vector<std::string>& args, const std::string& stderr_path,
                      std::optional<ResourceLimit> limit = std::nullopt);

}  // namespace quendry
