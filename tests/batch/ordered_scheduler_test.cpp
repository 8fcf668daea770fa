#include "batch/ordered_scheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

namespace quendry {
namespace {

using Dependencies = std::vector<std::vector<std::size_t>>;

// Records what the fake work functions see; lets one entry wait for another's progress.
class Journal {
 public:
  void Started(std::size_t worker, std::size_t entry) {
    std::lock_guard lock(mutex_);
    if (!busy_workers_.insert(worker).second) worker_shared_ = true;
    started_.insert(entry);
    if (busy_workers_.size() > most_at_once_) most_at_once_ = busy_workers_.size();
    for (std::size_t earlier : (*dependencies_)[entry]) {
      if (!finished_.count(earlier)) started_too_early_.push_back(entry);
    }
    changed_.notify_all();
  }

  void Finished(std::size_t worker, std::size_t entry) {
    std::lock_guard lock(mutex_);
    busy_workers_.erase(worker);
    finished_.insert(entry);
    finish_order_.push_back(entry);
    changed_.notify_all();
  }

  // Waits until `entry` has started; false after a generous guard time so a faulty
  // scheduler fails the test instead of hanging it.
  bool WaitUntilStarted(std::size_t entry) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20),
                             [&] { return started_.count(entry) > 0; });
  }

  bool WaitUntilFinished(std::size_t entry) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20),
                             [&] { return finished_.count(entry) > 0; });
  }

  const Dependencies* dependencies_ = nullptr;
  std::vector<std::size_t> started_too_early_;
  std::vector<std::size_t> finish_order_;
  std::size_t most_at_once_ = 0;
  bool worker_shared_ = false;

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::set<std::size_t> busy_workers_;
  std::set<std::size_t> started_;
  std::set<std::size_t> finished_;
};

// Runs the schedule; `body(entry)` is the fake work between start and finish.
template <class Body>
std::vector<std::size_t> RunJournaled(const Dependencies& dependencies, std::size_t workers,
                                      Journal& journal, Body body) {
  journal.dependencies_ = &dependencies;
  std::vector<std::size_t> reported;
  RunOrdered(
      dependencies, workers,
      [&](std::size_t worker, std::size_t entry) {
        EXPECT_LT(worker, workers);
        journal.Started(worker, entry);
        body(entry);
        journal.Finished(worker, entry);
      },
      [&](std::size_t entry) { reported.push_back(entry); });
  return reported;
}

TEST(OrderedSchedulerTest, ReportsInListOrderWhenLaterEntriesFinishFirst) {
  Journal journal;
  const std::vector<std::size_t> reported =
      RunJournaled(Dependencies(3), 3, journal, [&](std::size_t entry) {
        if (entry == 0) {
          EXPECT_TRUE(journal.WaitUntilFinished(1) && journal.WaitUntilFinished(2));
        }
      });
  EXPECT_EQ(reported, (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_EQ(journal.finish_order_.back(), 0u);
}

TEST(OrderedSchedulerTest, WaitingEntryDoesNotHoldBackLaterFreeOnes) {
  // Entry 1 must wait for entry 0, which itself only ends once entry 2 has started.
  Journal journal;
  const Dependencies dependencies = {{}, {0}, {}, {1}};
  const std::vector<std::size_t> reported =
      RunJournaled(dependencies, 2, journal, [&](std::size_t entry) {
        if (entry == 0) {
          EXPECT_TRUE(journal.WaitUntilStarted(2));
        }
      });
  EXPECT_EQ(reported, (std::vector<std::size_t>{0, 1, 2, 3}));
  EXPECT_TRUE(journal.started_too_early_.empty());
}

TEST(OrderedSchedulerTest, NoEntryStartsBeforeItsDependenciesFinish) {
  Journal journal;
  const Dependencies dependencies = {{}, {}, {0, 1}, {}, {2}, {3, 4}, {}, {}};
  const std::vector<std::size_t> reported =
      RunJournaled(dependencies, 3, journal, [&](std::size_t entry) {
        // Earlier entries linger until a later free one has started, to invite overtaking.
        if (entry == 0) {
          EXPECT_TRUE(journal.WaitUntilStarted(3));
        }
        if (entry == 1) {
          EXPECT_TRUE(journal.WaitUntilStarted(6));
        }
      });
  EXPECT_EQ(reported, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_TRUE(journal.started_too_early_.empty());
}

TEST(OrderedSchedulerTest, EachWorkerRunsOneEntryAtATime) {
  Journal journal;
  RunJournaled(Dependencies(40), 2, journal, [](std::size_t) {});
  EXPECT_FALSE(journal.worker_shared_);
  EXPECT_LE(journal.most_at_once_, 2u);
  EXPECT_EQ(journal.finish_order_.size(), 40u);
}

TEST(OrderedSchedulerTest, OneWorkerRunsTheListInOrder) {
  Journal journal;
  RunJournaled(Dependencies{{}, {}, {0}, {}}, 1, journal, [](std::size_t) {});
  EXPECT_EQ(journal.finish_order_, (std::vector<std::size_t>{0, 1, 2, 3}));
}

TEST(OrderedSchedulerTest, EntriesAddedWhileOthersRunKeepTheRules) {
  Journal journal;
  const Dependencies dependencies = {{}, {0}, {}, {1, 2}};
  journal.dependencies_ = &dependencies;
  std::vector<std::size_t> reported;
  OrderedRun run(2, [&](std::size_t worker, std::size_t entry) {
    journal.Started(worker, entry);
    journal.Finished(worker, entry);
  });
  run.Add(dependencies[0]);
  // The first entry runs on the second worker before the list is complete.
  ASSERT_TRUE(journal.WaitUntilFinished(0));
  for (std::size_t entry = 1; entry < dependencies.size(); ++entry) run.Add(dependencies[entry]);
  run.Finish([&](std::size_t entry) { reported.push_back(entry); });
  EXPECT_EQ(reported, (std::vector<std::size_t>{0, 1, 2, 3}));
  EXPECT_TRUE(journal.started_too_early_.empty());
}

// Fed as it runs, a list far longer than the entries kept in flight: every dependency,
// also on entries long reported, is kept.
TEST(OrderedSchedulerTest, ListFedWhileRunningKeepsTheRules) {
  Dependencies dependencies(20000);
  for (std::size_t entry = 1; entry < dependencies.size(); ++entry) {
    if (entry % 3 == 0) dependencies[entry].push_back(entry - 1);
    if (entry % 7 == 0) dependencies[entry].push_back(entry / 2);
  }
  Journal journal;
  journal.dependencies_ = &dependencies;
  OrderedRun run(3, [&](std::size_t worker, std::size_t entry) {
    journal.Started(worker, entry);
    journal.Finished(worker, entry);
  });
  std::size_t fed = 0;
  std::size_t reported = 0;
  std::size_t most_ahead = 0;
  run.Finish(
      [&](std::size_t entry) {
        EXPECT_EQ(entry, reported++);
        most_ahead = std::max(most_ahead, fed - reported);
      },
      [&]() -> std::optional<std::vector<std::size_t>> {
        if (fed == dependencies.size()) return std::nullopt;
        return dependencies[fed++];
      });
  EXPECT_EQ(reported, dependencies.size());
  EXPECT_TRUE(journal.started_too_early_.empty());
  EXPECT_LE(most_ahead, 256u);
}

TEST(OrderedSchedulerTest, EmptyListRunsNothing) {
  Journal journal;
  EXPECT_TRUE(RunJournaled(Dependencies{}, 4, journal, [](std::size_t) {}).empty());
}

// The system refuses threads after some have started: the run goes on with fewer workers,
// every entry once, reported in list order.
TEST(OrderedSchedulerTest, RefusedThreadsLeaveFewerWorkers) {
  for (const std::size_t granted : {0, 1}) {
    SCOPED_TRACE(granted);
    std::size_t started = 0;
    const OrderedRun::ThreadStarter starter = [&](std::function<void()> body) {
      if (started == granted) throw std::system_error(EAGAIN, std::generic_category());
      ++started;
      return std::jthread(std::move(body));
    };
    std::mutex mutex;
    std::vector<std::size_t> runs(20, 0);
    std::set<std::size_t> workers_seen;
    OrderedRun run(
        4,
        [&](std::size_t worker, std::size_t entry) {
          std::lock_guard lock(mutex);
          ++runs[entry];
          workers_seen.insert(worker);
        },
        starter);
    for (std::size_t entry = 0; entry < runs.size(); ++entry) {
      run.Add(entry > 0 ? std::vector<std::size_t>{entry - 1} : std::vector<std::size_t>{});
    }
    std::vector<std::size_t> reported;
    run.Finish([&](std::size_t entry) { reported.push_back(entry); });
    EXPECT_EQ(runs, std::vector<std::size_t>(20, 1));
    EXPECT_EQ(reported.size(), 20u);
    EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
    EXPECT_LE(*workers_seen.rbegin(), granted);
  }
}

// Entries that each need the one descriptor left: one that finds it held by another
// starts again later with fewer entries at once, and none fails. Running alone, an entry
// that cannot have it ends as it is.
TEST(OrderedSchedulerTest, EntryShortOfWhatOthersHoldRunsAgainOnFewerWorkers) {
  std::mutex mutex;
  std::condition_variable changed;
  bool descriptor_held = false;
  std::size_t retried = 0;
  std::size_t failed = 0;
  std::vector<std::size_t> done(40, 0);
  OrderedRun run(4, [&](std::size_t, std::size_t entry) {
    std::unique_lock lock(mutex);
    if (descriptor_held) {
      if (run.RetryOnFewerWorkers(entry)) {
        ++retried;
        changed.notify_all();
        return;
      }
      ++failed;
      ++done[entry];
      return;
    }
    descriptor_held = true;
    // The first entry keeps it until another has asked for it in vain.
    if (entry == 0) {
      EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] { return retried > 0; }));
    }
    descriptor_held = false;
    ++done[entry];
  });
  for (std::size_t entry = 0; entry < done.size(); ++entry) run.Add({});
  std::vector<std::size_t> reported;
  run.Finish([&](std::size_t entry) { reported.push_back(entry); });
  EXPECT_GT(retried, 0u);
  EXPECT_EQ(failed, 0u);
  EXPECT_EQ(done, std::vector<std::size_t>(40, 1));
  EXPECT_EQ(reported.size(), 40u);
  EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));

  std::size_t alone_done = 0;
  OrderedRun alone(1, [&](std::size_t, std::size_t entry) {
    EXPECT_FALSE(alone.RetryOnFewerWorkers(entry));
    ++alone_done;
  });
  for (int entry = 0; entry < 3; ++entry) alone.Add({});
  alone.Finish([](std::size_t) {});
  EXPECT_EQ(alone_done, 3u);
}

}  // namespace
}  // namespace quendry
