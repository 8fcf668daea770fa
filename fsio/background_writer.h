#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fsio/result_writer.h"

namespace quendry {

// Passes writes on to another writer from a thread of its own, so that the caller makes
// the next bytes while earlier ones are written. Bytes reach the writer in the order given,
// at most kQueued buffers behind; Abandon and CutBackTo first wait for them. Once a write
// failed, later writes and every call that waits throw what the writer threw, and nothing
// given after it is written. Going away drops what is still queued and waits for the write
// under way, so the writer can then be abandoned.
class BackgroundWriter final : public ResultWriter {
 public:
  // One buffer is written while the next is filled; more measured slower.
  static constexpr std::size_t kQueued = 1;

  explicit BackgroundWriter(ResultWriter& target);
  ~BackgroundWriter() override;
  BackgroundWriter(const BackgroundWriter&) = delete;
  BackgroundWriter& operator=(const BackgroundWriter&) = delete;

  void Start() override;
  void Write(const char* data, std::size_t size) override;
  void Take(std::string& bytes) override;
  bool started() const override;
  bool CopiesWrites() const override { return true; }
  void Abandon() override;
  void CutBackTo(std::uint64_t size) override;

  // Waits until every byte given is written; throws what a write threw.
  void Drain();

 private:
  // A buffer free for the next bytes, once the writer has given one back.
  std::string FreeBuffer();
  void Queue(std::string bytes);
  void ThrowFailure() const;
  void Run();

  ResultWriter& target_;
  bool started_ = false;  // the target was started here and not abandoned since
  mutable std::mutex mutex_;
  std::condition_variable bytes_queued_;  // the thread waits for bytes to write, or to stop
  std::condition_variable written_;       // the caller waits for a write to end
  std::deque<std::string> queued_;
  std::vector<std::string> free_;
  bool writing_ = false;  // the thread holds a buffer it is writing
  bool stopping_ = false;
  std::exception_ptr failure_;
  std::jthread thread_;  // last: joined before the rest goes
};

}  // namespace quendry
