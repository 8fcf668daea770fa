#include "cli/ordered_scheduler.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <queue>
#include <thread>

namespace quendry {
namespace {

class Schedule {
 public:
  explicit Schedule(const std::vector<std::vector<std::size_t>>& dependencies)
      : waiting_on_(dependencies.size()),
        dependents_(dependencies.size()),
        done_(dependencies.size(), false) {
    for (std::size_t entry = 0; entry < dependencies.size(); ++entry) {
      waiting_on_[entry] = dependencies[entry].size();
      for (std::size_t earlier : dependencies[entry]) dependents_[earlier].push_back(entry);
      if (waiting_on_[entry] == 0) ready_.push(entry);
    }
  }

  // Runs entries until none is left to start.
  void Work(std::size_t worker,
            const std::function<void(std::size_t worker, std::size_t entry)>& work) {
    std::unique_lock lock(mutex_);
    while (true) {
      changed_.wait(lock, [&] { return !ready_.empty() || started_ == done_.size(); });
      if (ready_.empty()) return;
      const std::size_t entry = ready_.top();
      ready_.pop();
      ++started_;
      lock.unlock();
      work(worker, entry);
      lock.lock();
      done_[entry] = true;
      for (std::size_t later : dependents_[entry]) {
        if (--waiting_on_[later] == 0) ready_.push(later);
      }
      changed_.notify_all();
    }
  }

  void WaitUntilDone(std::size_t entry) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return done_[entry]; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::size_t> waiting_on_;
  std::vector<std::vector<std::size_t>> dependents_;
  std::vector<bool> done_;
  std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>> ready_;
  std::size_t started_ = 0;
};

}  // namespace

void RunOrdered(const std::vector<std::vector<std::size_t>>& dependencies, std::size_t workers,
                const std::function<void(std::size_t worker, std::size_t entry)>& work,
                const std::function<void(std::size_t entry)>& finished) {
  Schedule schedule(dependencies);
  std::vector<std::jthread> threads;
  const std::size_t thread_count = std::min(std::max<std::size_t>(workers, 1), dependencies.size());
  for (std::size_t worker = 0; worker < thread_count; ++worker) {
    threads.emplace_back([&schedule, &work, worker] { schedule.Work(worker, work); });
  }
  for (std::size_t entry = 0; entry < dependencies.size(); ++entry) {
    schedule.WaitUntilDone(entry);
    finished(entry);
  }
}

}  // namespace quendry
