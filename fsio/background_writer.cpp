#include "fsio/background_writer.h"

#include <utility>

namespace quendry {

BackgroundWriter::BackgroundWriter(ResultWriter& target)
    : target_(target), free_(kQueued), thread_([this] { Run(); }) {}

BackgroundWriter::~BackgroundWriter() {
  {
    // Whatever is queued is dropped: the target is abandoned next.
    std::lock_guard lock(mutex_);
    queued_.clear();
    stopping_ = true;
  }
  bytes_queued_.notify_one();
}

void BackgroundWriter::ThrowFailure() const {
  if (failure_) std::rethrow_exception(failure_);
}

void BackgroundWriter::Drain() {
  std::unique_lock lock(mutex_);
  written_.wait(lock, [this] { return queued_.empty() && !writing_; });
  ThrowFailure();
}

void BackgroundWriter::Start() {
  if (started_) return;
  // Started here, not on the thread, so that a refused target is thrown at once.
  Drain();
  target_.Start();
  started_ = true;
}

bool BackgroundWriter::started() const {
  std::lock_guard lock(mutex_);
  // A failed write abandoned the target.
  return started_ && !failure_;
}

void BackgroundWriter::Abandon() {
  Drain();
  target_.Abandon();
  started_ = false;
}

void BackgroundWriter::CutBackTo(std::uint64_t size) {
  Drain();
  target_.CutBackTo(size);
}

std::string BackgroundWriter::FreeBuffer() {
  std::unique_lock lock(mutex_);
  written_.wait(lock, [this] { return !free_.empty() || failure_; });
  ThrowFailure();
  std::string buffer = std::move(free_.back());
  free_.pop_back();
  return buffer;
}

void BackgroundWriter::Queue(std::string bytes) {
  {
    std::lock_guard lock(mutex_);
    queued_.push_back(std::move(bytes));
  }
  bytes_queued_.notify_one();
}

void BackgroundWriter::Write(const char* data, std::size_t size) {
  Start();
  std::string buffer = FreeBuffer();
  buffer.assign(data, size);
  Queue(std::move(buffer));
}

void BackgroundWriter::Take(std::string& bytes) {
  Start();
  std::string buffer = FreeBuffer();
  // The caller goes on with as much room as it had. A fresh string gets exactly that:
  // growing a smaller one would at least double it, and buffers that go round would then
  // grow with every hand-over.
  if (buffer.capacity() < bytes.capacity()) {
    std::string room;
    room.reserve(bytes.capacity());
    buffer = std::move(room);
  }
  buffer.swap(bytes);
  Queue(std::move(buffer));
}

void BackgroundWriter::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    bytes_queued_.wait(lock, [this] { return !queued_.empty() || stopping_; });
    if (stopping_) return;
    std::string bytes = std::move(queued_.front());
    queued_.pop_front();
    writing_ = true;
    lock.unlock();
    std::exception_ptr failure;
    try {
      target_.Write(bytes.data(), bytes.size());
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    writing_ = false;
    bytes.clear();
    free_.push_back(std::move(bytes));
    if (failure) {
      // What follows a failed write is never written.
      failure_ = failure;
      for (std::string& dropped : queued_) free_.push_back(std::move(dropped));
      queued_.clear();
    }
    lock.unlock();
    written_.notify_one();
    lock.lock();
  }
}

}  // namespace quendry
