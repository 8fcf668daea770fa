/*
 * Builds a hidden name from six characters drawn from 62 letters and digits, with one generator
 * per thread seeded from random_device.
 */
#include "fsio/temporary_name.h"

#include <random>

namespace quendry {

std::string TemporaryName() {
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937_64 random{std::random_device{}()};
  std::string suffix(6, ' ');
  for (char& c : suffix) c = kChars[random() % (sizeof kChars - 1)];
  return ".quendry-" + suffix + ".tmp";
}

}  // namespace quendry
