#include <clocale>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "base/signal_stop.h"
#include "base/stop_signal_pipe.h"
#include "cli/run_cli.h"
#include "cli/standard_descriptors.h"

namespace {

int RunWatchingSignals(int argc, char** argv) {
  const quendry::SignalStop signal_stop;
  if (signal_stop.alone())
    std::cerr << "quendry-cli: no thread could be started: running on one thread alone\n";
  const int status = quendry::RunCli(std::vector<std::string>(argv + 1, argv + argc), std::cin,
                                     std::cout, std::cerr, signal_stop.token());
  if (signal_stop.signal() == 0) return status;
  std::cerr << "quendry-cli: interrupted\n";
  return 128 + signal_stop.signal();
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything opens a descriptor: the signal pipe must not become standard input.
  quendry::ReserveStandardDescriptors();
  std::setlocale(LC_ALL, "");
  quendry::IgnoreFileSizeSignal();
  // The system may refuse what the run itself needs (descriptors, threads): that fails the
  // run with the reason, it does not abort it.
  try {
    return RunWatchingSignals(argc, argv);
  } catch (const std::system_error& failure) {
    std::cerr << "quendry-cli: " << failure.code().message() << '\n';
    return quendry::kExitSomeFileFailed;
  }
}
