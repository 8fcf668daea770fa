/*
 * One watch for the whole process, swapped atomically by WatchCommits and read relaxed by
 * CommitWatcher.
 */
#include "fsio/commit_watch.h"

#include <atomic>

namespace quendry {
namespace {

std::atomic<CommitWatch*> watching{nullptr};

}  // namespace

CommitWatch* WatchCommits(CommitWatch* watch) { return watching.exchange(watch); }

CommitWatch* CommitWatcher() { return watching.load(std::memory_order_relaxed); }

}  // namespace quendry
