#include <clocale>
#include <iostream>
#include <string>
#include <vector>

#include "app/stop_signal_pipe.h"
#include "cli/run_cli.h"
#include "cli/signal_stop.h"

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  quendry::IgnoreFileSizeSignal();
  const quendry::SignalStop signal_stop;
  const int status = quendry::RunCli(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                                     std::cerr, signal_stop.token());
  if (signal_stop.signal() == 0) return status;
  std::cerr << "quendry-cli: interrupted\n";
  return 128 + signal_stop.signal();
}
