/*
 * Runs entries on worker threads and the calling thread under one mutex and condition variable.
 * Add counts each entry's unfinished dependencies and pushes it on a min-heap once none remain. A
 * worker pops the earliest ready entry, runs it with the lock released, then marks it done and
 * readies dependents whose count reaches zero. Finish reports done entries in list order and feeds
 * new ones while fewer than the window are kept.
 */
#include "batch/ordered_scheduler.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <utility>

#include "batch/memory_room.h"

namespace quendry {
namespace {

// Entries in flight per worker when the list is fed as it runs: enough that a worker
// rarely waits for one entry ahead of it.
constexpr std::size_t kWindowPerWorker = 64;
// With 2 workers the window is max(256, 2 × 64) = 256; with 8 workers it is 512.
constexpr std::size_t kSmallestWindow = 256;

}  // namespace

OrderedRun::OrderedRun(std::size_t workers, WorkFunction work, ThreadStarter start_thread)
    : workers_(std::max<std::size_t>(workers, 1)),
      window_(std::max(kSmallestWindow, kWindowPerWorker * workers_)),
      work_(std::move(work)),
      start_thread_(std::move(start_thread)),
      allowed_(workers_) {}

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
    const std::size_t entry = added_;
    // Each kept entry sits in ready_ at most once, so keeping capacity above the count, doubled as
    // it grows, lets MakeReady push without allocating under a worker.
    if (ready_.capacity() <= entries_.size()) ready_.reserve(2 * (entries_.size() + 1));
    entries_.emplace_back();
    ++added_;
    std::size_t waiting = 0;
    for (std::size_t earlier : dependencies) {
      // Reported entries are done, and gone.
      if (earlier < first_entry_ || State(earlier).done) continue;
      State(earlier).dependents.push_back(entry);
      ++waiting;
    }
    State(entry).waiting_on = waiting;
    if (waiting == 0) MakeReady(entry);
  }
  changed_.notify_one();
  // No more threads than entries to run on them; the calling thread is one worker.
  if (!threads_refused_ && threads_.size() + 1 < workers_ && threads_.size() < added_) {
    StartWorker();
  }
}

void OrderedRun::StartWorker() {
  const std::size_t worker = threads_.size() + 1;
  if (!HasRoomFor(kRoomBesideAWorker)) {
    threads_refused_ = true;
    return;
  }
  try {
    if (threads_.capacity() == threads_.size()) threads_.reserve(2 * worker);
    threads_.push_back(start_thread_([this, worker] { Work(worker); }));
  } catch (const std::system_error&) {
    threads_refused_ = true;
  } catch (const std::bad_alloc&) {
    threads_refused_ = true;
  }
}

void OrderedRun::MakeReady(std::size_t entry) {
  ready_.push_back(entry);
  std::push_heap(ready_.begin(), ready_.end(), std::greater<>());
}

void OrderedRun::Work(std::size_t worker) {
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock,
                  [&] { return CanStart() || abandoned_ || (closed_ && started_ == added_); });
    // Woken by abandonment, or by a closed list with every entry started, the thread leaves when
    // nothing may start.
    if (!CanStart()) return;
    RunNext(worker, lock);
  }
}

void OrderedRun::Finish(const std::function<void(std::size_t entry)>& finished,
                        const NextEntry& next) {
  std::unique_lock lock(mutex_);
  bool more = static_cast<bool>(next);
  const auto close = [&] {
    closed_ = true;
    changed_.notify_all();
  };
  if (!more) close();
  while (more || !entries_.empty()) {
    if (!entries_.empty() && entries_.front().done) {
      // Popping advances first_entry_, so State keeps indexing the deque correctly; finished runs
      // unlocked so workers go on meanwhile.
      const std::size_t entry = first_entry_++;
      entries_.pop_front();
      lock.unlock();
      finished(entry);
      lock.lock();
    } else if (more && entries_.size() < window_) {
      lock.unlock();
      const std::optional<std::vector<std::size_t>> dependencies = next();
      if (dependencies) Add(*dependencies);
      lock.lock();
      if (!dependencies) {
        more = false;
        close();
      }
    } else if (CanStart()) {
      RunNext(0, lock);
    } else {
      changed_.wait(lock, [&] { return entries_.front().done || CanStart(); });
    }
  }
}

void OrderedRun::RunNext(std::size_t worker, std::unique_lock<std::mutex>& lock) {
  std::pop_heap(ready_.begin(), ready_.end(), std::greater<>());
  const std::size_t entry = ready_.back();
  ready_.pop_back();
  ++started_;
  ++running_;
  // Remembered so RetryOnFewerWorkers can tell whether another work returned while this one ran.
  State(entry).ended_before = ended_;
  lock.unlock();
  work_(worker, entry);
  lock.lock();
  --running_;
  ++ended_;
  EntryState& state = State(entry);
  if (state.retry) {
    state.retry = false;
    // Undoes the start, so a closed run's threads do not take the entry as started and leave
    // before its rerun.
    --started_;
    if (!abandoned_) MakeReady(entry);
    changed_.notify_all();
    return;
  }
  state.done = true;
  for (std::size_t later : state.dependents) {
    if (--State(later).waiting_on == 0 && !abandoned_) MakeReady(later);
  }
  changed_.notify_all();
}

bool OrderedRun::RetryOnFewerWorkers(std::size_t entry) {
  std::lock_guard lock(mutex_);
  EntryState& state = State(entry);
  // Running alone with no work ended since it started, the shortage is not others' doing, so the
  // entry ends as it is.
  if (running_ <= 1 && ended_ == state.ended_before) return false;
  // With 3 running, at most 2 may run from now on; with 1 running, the floor keeps 1.
  allowed_ = std::min(allowed_, std::max<std::size_t>(running_ - 1, 1));
  state.retry = true;
  return true;
}

void RunOrdered(const std::vector<std::vector<std::size_t>>& dependencies, std::size_t workers,
                const OrderedRun::WorkFunction& work,
                const std::function<void(std::size_t entry)>& finished) {
  OrderedRun run(workers, work);
  for (const std::vector<std::size_t>& entry_dependencies : dependencies) {
    run.Add(entry_dependencies);
  }
  run.Finish(finished);
}

}  // namespace quendry
