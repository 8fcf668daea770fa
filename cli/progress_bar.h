#pragma once

#include <cstddef>
#include <ostream>
#include <string>

namespace quendry {

// A one-line progress bar on a terminal; message lines are printed above it. When not
// shown, messages are simply printed line by line.
class ProgressBar {
 public:
  ProgressBar(std::ostream& stream, bool shown, std::size_t total);
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  void PrintLine(const std::string& line);
  void SetDone(std::size_t done);
  // Removes the bar so that the terminal line is free again.
  void Clear();

 private:
  void Draw();

  std::ostream& stream_;
  bool shown_;
  bool drawn_ = false;
  std::size_t total_;
  std::size_t done_ = 0;
  int drawn_percent_ = -1;
};

}  // namespace quendry
