/*
 * Checks CopyWithCrLf against a byte-at-a-time model that puts a CR before every LF not already
 * preceded by one. Each copy goes into exactly the room CrLfCopyRoom gives for the text's size and
 * LF count, followed by guard bytes that must come out unchanged. The inputs are random texts of
 * every length up to 100, a CR LF pair placed across vector-step edges, and a text of bare LFs
 * only.
 */
#include "engine/crlf_copy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace quendry {
namespace {

// The expected result. For "a\nb\r\n", the LF at index 1 has no CR before it and gains one, while
// the LF at index 4 follows a CR and is copied as is, giving "a\r\nb\r\n".
std::string ModelCrLf(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The i == 0 test keeps text[i - 1] from reading before the start when the text opens with an
    // LF.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out.push_back('\r');
    out.push_back(text[i]);
  }
  return out;
}

// Copies into the tightest room the text's LFs allow, followed by guard bytes that must
// stay untouched.
std::string Copied(const std::string& text) {
  constexpr std::size_t kGuardBytes = 64;
  // The room hangs only on the length and the LF count, so it has to cover the case where every LF
  // is bare.
  const std::size_t room = CrLfCopyRoom(text.size(), std::ranges::count(text, '\n'));
  std::string buffer(room + kGuardBytes, '\x7f');
  const char* end = CopyWithCrLf(text.data(), text.data() + text.size(), buffer.data());
  // Any byte written past the room changes a guard byte from 0x7f and fails this check.
  EXPECT_EQ(buffer.substr(room), std::string(kGuardBytes, '\x7f'));
  // The returned pointer marks the end of what was written, which falls short of the room when
  // some LFs already had a CR.
  return buffer.substr(0, static_cast<std::size_t>(end - buffer.data()));
}

// Line ends at every place within and across the sixteen- and thirty-two-byte steps.
TEST(CrLfCopyTest, MatchesTheByteModelAcrossVectorSteps) {
  // A fixed seed gives the same random texts on every run.
  std::mt19937 random(20261212);
  static constexpr char kAlphabet[] = {'a', '\r', '\n', '\n', 'b', '\r', 'c', '\n'};
  for (std::size_t length = 0; length <= 100; ++length) {
    for (int round = 0; round < 40; ++round) {
      std::string text(length, 'x');
      for (char& c : text) c = kAlphabet[random() % sizeof kAlphabet];
      EXPECT_EQ(Copied(text), ModelCrLf(text)) << length;
    }
  }
  // Puts the CR as the last byte of a 16-, 32- or 64-byte step and its LF as the first byte of the
  // next, with a bare LF two bytes later.
  for (const std::size_t cr_at : {15, 31, 63}) {
    std::string text(80, 'x');
    text[cr_at] = '\r';
    text[cr_at + 1] = '\n';
    text[cr_at + 3] = '\n';
    EXPECT_EQ(Copied(text), ModelCrLf(text)) << cr_at;
  }
  std::string all_bare;
  for (int i = 0; i < 70; ++i) all_bare += "\r\n";
  // Every byte gains a CR, so 70 bytes become 140.
  EXPECT_EQ(Copied(std::string(70, '\n')), all_bare);
}

}  // namespace
}  // namespace quendry
