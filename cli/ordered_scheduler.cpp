/*
 * Runs numbered entries on a pool of threads while keeping the dependencies between them. Add
 * records an entry with the earlier entries it waits for, and may start a thread. Ready entries
 * sit in a min-heap, so the lowest-numbered ready entry runs first. Finish lets the calling thread
 * work as worker 0 and reports entries to `finished` in entry order. All shared state is guarded
 * by mutex_, and each change is announced on changed_.
 */
#include "cli/ordered_scheduler.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <utility>

namespace quendry {

// At least one worker, the thread that calls Finish.
OrderedRun::OrderedRun(std::size_t workers, WorkFunction work, ThreadStarter start_thread)
    : workers_(std::max<std::size_t>(workers, 1)),
      work_(std::move(work)),
      start_thread_(std::move(start_thread)) {}

// Empties the ready heap and sets abandoned_, so every waiting worker wakes, finds nothing ready
// and returns.
OrderedRun::~OrderedRun() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    abandoned_ = true;
    ready_.clear();
  }
  changed_.notify_all();
}

void OrderedRun::Add(const std::vector<std::size_t>& dependencies) {
  {
    std::lock_guard lock(mutex_);
    // Entries are numbered in the order they are added.
    const std::size_t entry = done_.size();
    // ready_ never holds more entries than exist, since each is made ready once. Growing its
    // capacity here keeps the push_back in MakeReady, which is also called from RunNext, from
    // reallocating.
    if (ready_.capacity() <= entry) ready_.reserve(2 * (entry + 1));
    done_.push_back(false);
    dependents_.emplace_back();
    std::size_t waiting = 0;
    for (std::size_t earlier : dependencies) {
      // A dependency must be an earlier entry. One already done adds no wait.
      if (done_[earlier]) continue;
      dependents_[earlier].push_back(entry);
      ++waiting;
    }
    waiting_on_.push_back(waiting);
    if (waiting == 0) MakeReady(entry);
  }
  changed_.notify_one();
  // No more threads than entries to run on them; the calling thread is one worker.
  if (!threads_refused_ && threads_.size() + 1 < workers_ && threads_.size() < done_.size()) {
    StartWorker();
  }
}

void OrderedRun::StartWorker() {
  // Threads are numbered from 1; 0 is the thread in Finish.
  const std::size_t worker = threads_.size() + 1;
  try {
    if (threads_.capacity() == threads_.size()) threads_.reserve(2 * worker);
    threads_.push_back(start_thread_([this, worker] { Work(worker); }));
  } catch (const std::system_error&) {
    // Once a thread is refused, no further thread is tried; the run goes on with the threads it
    // has.
    threads_refused_ = true;
  } catch (const std::bad_alloc&) {
    threads_refused_ = true;
  }
}

void OrderedRun::MakeReady(std::size_t entry) {
  ready_.push_back(entry);
  // greater<> makes this a min-heap, so the smallest entry number comes out first.
  std::push_heap(ready_.begin(), ready_.end(), std::greater<>());
}

void OrderedRun::Work(std::size_t worker) {
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [&] {
      // Also wakes once the run is closed and every entry has started, so idle threads can leave.
      return !ready_.empty() || abandoned_ || (closed_ && started_ == done_.size());
    });
    // A worker leaves only when nothing is ready.
    if (ready_.empty()) return;
    RunNext(worker, lock);
  }
}

void OrderedRun::Finish(const std::function<void(std::size_t entry)>& finished) {
  std::unique_lock lock(mutex_);
  closed_ = true;
  changed_.notify_all();
  // reported advances only past done entries, so `finished` sees 0, 1, 2 in order even when later
  // entries end first. Meanwhile, this thread runs ready entries itself.
  for (std::size_t reported = 0; reported < done_.size();) {
    if (done_[reported]) {
      lock.unlock();
      finished(reported++);
      lock.lock();
    } else if (!ready_.empty()) {
      RunNext(0, lock);
    } else {
      // Waits until the next entry to report is done or some entry becomes ready.
      changed_.wait(lock, [&] { return done_[reported] || !ready_.empty(); });
    }
  }
}

void OrderedRun::RunNext(std::size_t worker, std::unique_lock<std::mutex>& lock) {
  std::pop_heap(ready_.begin(), ready_.end(), std::greater<>());
  const std::size_t entry = ready_.back();
  ready_.pop_back();
  // started_ is counted before unlocking, so the exit test in Work sees this entry as taken.
  ++started_;
  lock.unlock();
  // The work runs without the lock, so other workers can take entries meanwhile.
  work_(worker, entry);
  lock.lock();
  done_[entry] = true;
  for (std::size_t later : dependents_[entry]) {
    // A dependent becomes ready when the last entry it waits for finishes. Once abandoned, nothing
    // more is queued.
    if (--waiting_on_[later] == 0 && !abandoned_) MakeReady(later);
  }
  changed_.notify_all();
}

void RunOrdered(const std::vector<std::vector<std::size_t>>& dependencies, std::size_t workers,
                const OrderedRun::WorkFunction& work,
                const std::function<void(std::size_t entry)>& finished) {
  // Entries are added in list order, so each list may name only indexes below its own position, as
  // OrderingDependencies gives them.
  OrderedRun run(workers, work);
  for (const std::vector<std::size_t>& entry_dependencies : dependencies) {
    run.Add(entry_dependencies);
  }
  run.Finish(finished);
}

}  // namespace quendry
