#include "tests/reliability/cli_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <sstream>
#include <stdexcept>

#include "cli/run_cli.h"

namespace quendry {

CliProcess::CliProcess(const std::vector<std::string>& args, const std::string& stderr_path) {
  std::vector<std::string> argv_strings{QUENDRY_CLI_PATH};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : argv_strings) argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  const int error = posix_spawn(&pid_, QUENDRY_CLI_PATH, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::runtime_error("cannot start quendry-cli");
}

CliProcess::~CliProcess() {
  if (pid_ < 0) return;
  Kill();
  Wait();
}

void CliProcess::Kill() { kill(pid_, SIGKILL); }

CliExit CliProcess::Wait() {
  int status = 0;
  rusage usage{};
  if (wait4(pid_, &status, 0, &usage) != pid_) throw std::runtime_error("wait4 failed");
  pid_ = -1;
  CliExit exit;
  if (WIFEXITED(status)) exit.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) exit.signal = WTERMSIG(status);
  exit.peak_rss_kb = usage.ru_maxrss;
  return exit;
}

CliExit RunCliProcess(const std::vector<std::string>& args, const std::string& stderr_path) {
  CliProcess process(args, stderr_path);
  return process.Wait();
}

int RunCliInProcess(const std::vector<std::string>& args, std::string& err) {
  std::ostringstream out_stream;
  std::ostringstream err_stream;
  const int status = RunCli(args, out_stream, err_stream);
  err = err_stream.str();
  return status;
}

}  // namespace quendry
