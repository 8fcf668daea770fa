#pragma once

#include <filesystem>
#include <map>
#include <sstream>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "cli/run_cli.h"
#include "tests/support/temp_folder.h"

namespace quendry {

using Args = std::vector<std::string>;

struct CliRun {
  int status;
  std::string out;
  std::string err;
};

// Runs quendry-cli in the test process with `input` as its standard input.
inline CliRun RunWith(const Args& args, std::stop_token stop = {}, const std::string& input = "") {
  std::istringstream in(input);
  std::ostringstream out;
  std::ostringstream err;
  const int status = RunCli(args, in, out, err, std::move(stop));
  return {status, out.str(), err.str()};
}

// Every file under a folder with its content, by path relative to the folder.
inline std::map<std::string, std::string> Snapshot(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      files[std::filesystem::relative(entry.path(), folder).string()] =
          ReadBytes(entry.path().string());
    }
  }
  return files;
}

inline Args Concat(Args args, const Args& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

}  // namespace quendry
