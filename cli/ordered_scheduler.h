#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

namespace quendry {

// Runs list entries on a fixed number of workers while keeping a one-by-one run's order
// where it matters. Entries may be added while earlier ones already run.
//
// Each entry lists earlier entries that must have finished before it starts.
// work(worker, i) runs entry i on the worker numbered 0 to workers - 1, at most one entry
// per worker at a time; among the entries free to start, the earliest starts first. It must
// not throw. The calling thread is worker 0 once Finish is called; the others are threads,
// started as entries arrive, so one worker starts no thread.
class OrderedRun {
 public:
  using WorkFunction = std::function<void(std::size_t worker, std::size_t entry)>;

  OrderedRun(std::size_t workers, WorkFunction work);
  ~OrderedRun();
  OrderedRun(const OrderedRun&) = delete;
  OrderedRun& operator=(const OrderedRun&) = delete;

  // Adds the next entry; dependencies are lower entry numbers.
  void Add(const std::vector<std::size_t>& dependencies);

  // Ends the list, runs entries on the calling thread too, and calls finished(i) there for
  // every entry in list order, once that entry and all before it are done, between the
  // entries that thread runs itself.
  void Finish(const std::function<void(std::size_t entry)>& finished);

 private:
  void Work(std::size_t worker);
  void RunNext(std::size_t worker, std::unique_lock<std::mutex>& lock);

  const std::size_t workers_;
  const WorkFunction work_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::size_t> waiting_on_;
  std::vector<std::vector<std::size_t>> dependents_;
  std::vector<bool> done_;
  std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>> ready_;
  std::size_t started_ = 0;
  bool closed_ = false;
  std::vector<std::jthread> threads_;  // last: joined before the rest goes
};

// The whole list at once.
void RunOrdered(const std::vector<std::vector<std::size_t>>& dependencies, std::size_t workers,
                const OrderedRun::WorkFunction& work,
                const std::function<void(std::size_t entry)>& finished);

}  // namespace quendry
