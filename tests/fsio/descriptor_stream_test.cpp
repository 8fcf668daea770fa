/*
 * Checks DescriptorStream on the read end of a pipe that each test feeds through Send and may
 * close early with CloseWriter. The tests expect Read to hand back whatever bytes are already
 * waiting. They expect stalled() to be set only when a read ends short because no more bytes were
 * there. They also expect a stop token to end a wait by throwing Cancelled.
 */
#include "fsio/descriptor_stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <stop_token>
#include <string>
#include <thread>

#include "base/cancelled.h"

namespace quendry {
namespace {

class DescriptorStreamTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(pipe2(fds_, O_CLOEXEC), 0); }
  void TearDown() override {
    close(fds_[0]);
    // CloseWriter marks the write end with -1, so it is not closed a second time here.
    if (fds_[1] >= 0) close(fds_[1]);
  }
  void Send(const std::string& text) {
    ASSERT_EQ(write(fds_[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  void CloseWriter() {
    close(fds_[1]);
    fds_[1] = -1;
  }

  int fds_[2] = {-1, -1};
};

TEST_F(DescriptorStreamTest, HandsOverWhatArrivedThenTheEnd) {
  DescriptorStream stream(fds_[0], {});
  char buffer[64];
  Send("one\n");
  EXPECT_EQ(stream.Read(buffer, sizeof buffer), 4u);
  // Four bytes arrived for a 64-byte buffer, so the test expects the read to end short for want of
  // bytes.
  EXPECT_TRUE(stream.stalled());
  EXPECT_EQ(std::string(buffer, 4), "one\n");

  Send("two\n");
  CloseWriter();
  EXPECT_EQ(stream.Read(buffer, sizeof buffer), 4u);
  EXPECT_EQ(stream.Read(buffer, sizeof buffer), 0u);
  // Reaching the end of the stream does not count as a stall.
  EXPECT_FALSE(stream.stalled());
}

TEST_F(DescriptorStreamTest, FillsTheBufferWithoutStallingWhileBytesKeepComing) {
  DescriptorStream stream(fds_[0], {});
  Send("abcdef");
  char buffer[4];
  EXPECT_EQ(stream.Read(buffer, sizeof buffer), 4u);
  // Six bytes are waiting for a four-byte buffer, so the read fills it and is not stalled.
  EXPECT_FALSE(stream.stalled());
}

TEST_F(DescriptorStreamTest, StopEndsAWaitForBytes) {
  std::stop_source stop;
  DescriptorStream stream(fds_[0], stop.get_token());
  // The stop comes from another thread after 50 ms, while Read has no bytes to return; the jthread
  // is joined when the test body ends.
  std::jthread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop.request_stop();
  });
  char buffer[16];
  EXPECT_THROW(stream.Read(buffer, sizeof buffer), Cancelled);
  // Already stopped when made: it never waits.
  DescriptorStream late(fds_[0], stop.get_token());
  EXPECT_THROW(late.Read(buffer, sizeof buffer), Cancelled);
}

}  // namespace
}  // namespace quendry
