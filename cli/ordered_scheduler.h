#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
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
// started as entries arrive, so one worker starts no thread. When the system refuses a
// thread, the run goes on with the workers it has, down to the calling thread alone.
class OrderedRun {
 public:
  using WorkFunction = std::function<void(std::size_t worker, std::size_t entry)>;
  // Starts a thread running body; throws std::system_error (or std::bad_alloc) when the
  // system gives none.
  using ThreadStarter = std::function<std::jthread(std::function<void()> body)>;

  OrderedRun(std::size_t workers, WorkFunction work, ThreadStarter start_thread = StartThread);
  // Entries not yet started are dropped; running ones finish first.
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
  static std::jthread StartThread(std::function<void()> body) { return std::jthread(body); }

  void StartWorker();
  void MakeReady(std::size_t entry);
  void Work(std::size_t worker);
  void RunNext(std::size_t worker, std::unique_lock<std::mutex>& lock);

  const std::size_t workers_;
  const WorkFunction work_;
  const ThreadStarter start_thread_;
  bool threads_refused_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::size_t> waiting_on_;
  std::vector<std::vector<std::size_t>> dependents_;
  std::vector<bool> done_;
  // A heap, earliest entry first, with room for every entry: workers never allocate.
  std::vector<std::size_t> ready_;
  std::size_t started_ = 0;
  bool closed_ = false;
  bool abandoned_ = false;
  std::vector<std::jthread> threads_;  // last: joined before the rest goes
};

// The whole list at once.
void RunOrdered(const std::vector<std::vector<std::size_t>>& dependencies, std::size_t workers,
                const OrderedRun::WorkFunction& work,
                const std::function<void(std::size_t entry)>& finished);

}  // namespace quendry
