/*
 * Draws a fixed-width bar on one terminal line. Before each message line it erases the bar with a
 * carriage return and a clear-to-end escape, then redraws it, so messages scroll above the bar.
 */
#include "cli/progress_bar.h"

namespace quendry {
namespace {

constexpr int kBarWidth = 40;
constexpr char kClearLine[] = "\r\033[K";

}  // namespace

ProgressBar::ProgressBar(std::ostream& stream, bool shown, std::size_t total)
    : stream_(stream), shown_(shown && total > 0), total_(total) {}

ProgressBar::~ProgressBar() { Clear(); }

void ProgressBar::PrintLine(const std::string& line) {
  if (drawn_) stream_ << kClearLine;
  stream_ << line << '\n';
  if (drawn_) Draw();
}

void ProgressBar::SetDone(std::size_t done) {
  done_ = done;
  if (!shown_) return;
  // Redrawing only when the percentage moves keeps a long list from flooding the terminal.
  const int percent = static_cast<int>(done_ * 100 / total_);
  if (percent != drawn_percent_) Draw();
}

void ProgressBar::Clear() {
  if (!drawn_) return;
  stream_ << kClearLine << std::flush;
  drawn_ = false;
  drawn_percent_ = -1;
}

void ProgressBar::Draw() {
  const int percent = static_cast<int>(done_ * 100 / total_);
  // With 3 of 8 done: 37 percent, then 37*40/100 = 14 '#' and 26 spaces.
  const int filled = percent * kBarWidth / 100;
  stream_ << kClearLine << '[' << std::string(static_cast<std::size_t>(filled), '#')
          << std::string(static_cast<std::size_t>(kBarWidth - filled), ' ') << "] " << percent
          << "% " << done_ << '/' << total_ << std::flush;
  drawn_ = true;
  drawn_percent_ = percent;
}

}  // namespace quendry
