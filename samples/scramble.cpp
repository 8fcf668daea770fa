/*
 * Shifts a text byte by byte with a cycling key, and shifts it back. Both directions check length
 * and key first and call the yield hook once per byte.
 */
#include "samples/scramble.h"

#include <stdexcept>

namespace quendry {
namespace {

void CheckScrambleInput(std::string_view text, std::string_view key) {
  if (text.size() > kScrambleMaxLength) throw std::length_error("Overflow");
  if (key.empty()) throw std::invalid_argument("The scramble key is empty");
}

// Reads a char as 0 to 255 so that bytes above 127 do not turn negative in the sums.
unsigned Code(char c) { return static_cast<unsigned char>(c); }

}  // namespace

std::string ScrambleText(std::string_view text, std::string_view key, YieldHook& yield) {
  CheckScrambleInput(text, key);
  if (text.find('\0') != std::string_view::npos) {
    throw std::invalid_argument("A text to scramble cannot hold a NUL character");
  }
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    yield.Yield();
    unsigned value = Code(text[i]) + Code(key[i % key.size()]);
    // Keeps the result in 1 to 255: text byte 200 with key byte 100 gives 300, then 45.
    if (value > 255) value -= 255;
    result.push_back(static_cast<char>(value));
  }
  return result;
}

std::string UnscrambleText(std::string_view text, std::string_view key, YieldHook& yield) {
  CheckScrambleInput(text, key);
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    yield.Yield();
    int value = static_cast<int>(Code(text[i])) - static_cast<int>(Code(key[i % key.size()]));
    // Undoes that wrap: 45 minus 100 is -55, plus 255 gives 200 back.
    if (value < 1) value += 255;
    result.push_back(static_cast<char>(value));
  }
  return result;
}

}  // namespace quendry
