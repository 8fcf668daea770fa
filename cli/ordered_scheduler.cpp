#include "cli/ordered_scheduler.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <queue>
#include <thread>

namespace quendry {
namespace {

using WorkFunction = std::function<void(std::size_t worker, std::size_t entry)>;

// The calling thread is worker 0: it runs entries like the others and reports the
// finished ones in between, so one worker needs no thread and no thread waits for
// another just to report.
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

  // Runs entries on an extra worker until none is left to start.
  void Work(std::size_t worker, const WorkFunction& work) {
    std::unique_lock lock(mutex_);
    while (true) {
      changed_.wait(lock, [&] { return !ready_.empty() || started_ == done_.size(); });
      if (ready_.empty()) return;
      RunNext(worker, work, lock);
    }
  }

  // Runs entries on the calling thread and reports every entry in list order.
  void WorkAndReport(const WorkFunction& work, const std::function<void(std::size_t)>& finished) {
    std::unique_lock lock(mutex_);
    for (std::size_t reported = 0; reported < done_.size();) {
      if (done_[reported]) {
        lock.unlock();
        finished(reported++);
        lock.lock();
      } else if (!ready_.empty()) {
        RunNext(0, work, lock);
      } else {
        changed_.wait(lock, [&] { return done_[reported] || !ready_.empty(); });
      }
    }
  }

 private:
  void RunNext(std::size_t worker, const WorkFunction& work, std::unique_lock<std::mutex>& lock) {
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
                const WorkFunction& work, const std::function<void(std::size_t entry)>& finished) {
  Schedule schedule(dependencies);
  std::vector<std::jthread> threads;
  const std::size_t thread_count = std::min(std::max<std::size_t>(workers, 1), dependencies.size());
  for (std::size_t worker = 1; worker < thread_count; ++worker) {
    threads.emplace_back([&schedule, &work, worker] { schedule.Work(worker, work); });
  }
  schedule.WorkAndReport(work, finished);
}

}  // namespace quendry
