/*
 * Runs quendry-cli in three ways. CliProcess forks and execs the binary at QUENDRY_CLI_PATH, with
 * standard output discarded, standard error written to a file and an optional resource limit. Kill
 * and Signal send signals to it, and Wait reaps it, giving exit status, signal and peak memory.
 * Its destructor kills and reaps a child that was not waited for. RunCliInProcess calls RunCli on
 * string streams, and RunCliInChild runs that in a forked child, returning standard error over a
 * pipe.
 */
#include "tests/reliability/cli_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <stdexcept>

#include "cli/run_cli.h"

namespace quendry {

CliProcess::CliProcess(const std::vector<std::string>& args, const std::string& stderr_path,
                       std::optional<ResourceLimit> limit) {
  // argv[0] is the binary path. The argv pointers point into argv_strings, which stays alive
  // through execv because the child shares this copy.
  std::vector<std::string> argv_strings{QUENDRY_CLI_PATH};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : argv_strings) argv.push_back(arg.data());
  argv.push_back(nullptr);

  // Everything the child needs is ready before the fork: between fork and exec it only
  // makes system calls.
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("cannot start quendry-cli");
  if (pid_ == 0) {
    const int out = open("/dev/null", O_WRONLY);
    const int err = open(stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Any setup failure in the child ends it with 127, which Wait then reports as status 127.
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
    // The child starts with standard input, output and error only, whatever the test
    // runner left open.
    if (close_range(3, ~0U, 0) != 0) _exit(127);
    if (limit) {
      // Soft and hard limits are set alike, so the child cannot raise the limit again.
      const rlimit value{limit->value, limit->value};
      if (setrlimit(limit->resource, &value) != 0) _exit(127);
    }
    execv(QUENDRY_CLI_PATH, argv.data());
    _exit(127);
  }
}

CliProcess::~CliProcess() {
  // pid_ is -1 once Wait has reaped the child, so a waited process is neither killed nor waited
  // twice.
  if (pid_ < 0) return;
  Kill();
  Wait();
}

void CliProcess::Kill() { Signal(SIGKILL); }

void CliProcess::Signal(int number) { kill(pid_, number); }

CliExit CliProcess::Wait() {
  int status = 0;
  rusage usage{};
  if (wait4(pid_, &status, 0, &usage) != pid_) throw std::runtime_error("wait4 failed");
  pid_ = -1;
  CliExit exit;
  // Only one of the two is set: a child ended by a signal keeps status -1.
  if (WIFEXITED(status)) exit.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) exit.signal = WTERMSIG(status);
  // ru_maxrss is reported in kilobytes on Linux.
  exit.peak_rss_kb = usage.ru_maxrss;
  return exit;
}

CliExit RunCliProcess(const std::vector<std::string>& args, const std::string& stderr_path,
                      std::optional<ResourceLimit> limit) {
  CliProcess process(args, stderr_path, limit);
  return process.Wait();
}

int RunCliInProcess(const std::vector<std::string>& args, std::string& err) {
  std::istringstream in_stream;
  std::ostringstream out_stream;
  std::ostringstream err_stream;
  const int status = RunCli(args, in_stream, out_stream, err_stream);
  err = err_stream.str();
  return status;
}

ChildRun RunCliInChild(const std::vector<std::string>& args, const std::function<void()>& prepare) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_fds[0]);
    // prepare runs only in the child, so limits or settings it changes never reach the test
    // process.
    prepare();
    std::string err;
    const int status = RunCliInProcess(args, err);
    for (std::size_t sent = 0; sent < err.size();) {
      const ssize_t put = write(pipe_fds[1], err.data() + sent, err.size() - sent);
      // 98 marks a child that could not pass back its standard error.
      if (put <= 0) _exit(98);
      sent += static_cast<std::size_t>(put);
    }
    _exit(status);
  }
  // The parent closes its write end first. Otherwise read would never see end of file, which comes
  // once the child exits.
  close(pipe_fds[1]);
  ChildRun run;
  char buffer[512];
  for (ssize_t got; (got = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) {
    run.err.append(buffer, static_cast<std::size_t>(got));
  }
  close(pipe_fds[0]);
  int status = 0;
  // status stays -1 when the child was ended by a signal or waitpid failed.
  if (waitpid(child, &status, 0) == child && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
}

}  // namespace quendry
