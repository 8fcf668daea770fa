#include <clocale>
#include <iostream>
#include <string>
#include <vector>

#include "cli/run_cli.h"

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  return quendry::RunCli(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
