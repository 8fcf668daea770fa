#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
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
// thread, the run goes on with the workers it has, down to the calling thread alone; when
// an entry finds the system short of what each running entry holds, fewer entries run at
// once (RetryOnFewerWorkers).
// What is kept of an entry goes once it is reported, so a list fed to Finish as it runs
// takes memory for the entries in flight only.
class OrderedRun {
 public:
  using WorkFunction = std::function<void(std::size_t worker, std::size_t entry)>;
  // Starts a thread running body; throws std::system_error (or std::bad_alloc) when the
  // system gives none.
  using ThreadStarter = std::function<std::jthread(std::function<void()> body)>;
  // The dependencies of the next entry, or none at the end of the list.
  using NextEntry = std::function<std::optional<std::vector<std::size_t>>()>;

  OrderedRun(std::size_t workers, WorkFunction work, ThreadStarter start_thread = StartThread);
  // Entries not yet started are dropped; running ones finish first.
  ~OrderedRun();
  OrderedRun(const OrderedRun&) = delete;
  OrderedRun& operator=(const OrderedRun&) = delete;

  // Adds the next entry; dependencies are lower entry numbers.
  void Add(const std::vector<std::size_t>& dependencies);

  // For work(worker, entry) that found the system short of what every running entry holds
  // (file descriptors): when other entries run beside it, or ended while it ran, from now on
  // fewer run at once (as many as run beside it, at least one), this entry starts again
  // later, and true tells the work to return without finishing it. Otherwise false: the
  // entry ends as it is.
  bool RetryOnFewerWorkers(std::size_t entry);

  // Adds the entries `next` gives, never more than a bounded number beyond the last one
  // reported, then ends the list; runs entries on the calling thread too, and calls
  // finished(i) there for every entry in list order, once that entry and all before it are
  // done, between the entries that thread runs itself.
  void Finish(const std::function<void(std::size_t entry)>& finished, const NextEntry& next = {});

 private:
  struct EntryState {
    std::size_t waiting_on = 0;
    std::vector<std::size_t> dependents;
    bool done = false;
    bool retry = false;            // to start again once its work returns
    std::size_t ended_before = 0;  // works that had returned when its own started
  };

  static std::jthread StartThread(std::function<void()> body) { return std::jthread(body); }

  EntryState& State(std::size_t entry) { return entries_[entry - first_entry_]; }
  void StartWorker();
  void MakeReady(std::size_t entry);
  void Work(std::size_t worker);
  void RunNext(std::size_t worker, std::unique_lock<std::mutex>& lock);
  // An entry is ready and may start now.
  bool CanStart() const { return !ready_.empty() && running_ < allowed_; }

  const std::size_t workers_;
  const std::size_t window_;  // entries added and not yet reported, at most, when fed
  const WorkFunction work_;
  const ThreadStarter start_thread_;
  bool threads_refused_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<EntryState> entries_;  // from the first entry not yet reported on
  std::size_t first_entry_ = 0;
  std::size_t added_ = 0;
  // A heap, earliest entry first, with room for every entry kept: workers never allocate.
  std::vector<std::size_t> ready_;
  std::size_t started_ = 0;
  std::size_t running_ = 0;  // entries whose work runs now
  std::size_t ended_ = 0;    // works that returned so far
  std::size_t allowed_;      // entries that may run at once
  bool closed_ = false;
  bool abandoned_ = false;
  std::vector<std::jthread> threads_;  // last: joined before the rest goes
};

// The whole list at once.
void RunOrdered(const std::vector<std::vector<std::size_t>>& dependencies, std::size_t workers,
                const OrderedRun::WorkFunction& work,
                const std::function<void(std::size_t entry)>& finished);

}  // namespace quendry
