#pragma once

namespace quendry {

// Told of each step that makes a result durable or puts it in place, so a test can check
// their order. Nothing watches in a run.
class CommitWatch {
 public:
  virtual ~CommitWatch() = default;
  // The bytes of the file open as `fd` are durable.
  virtual void Synced(int fd) = 0;
  // The file open as `fd` is about to replace its target.
  virtual void Replacing(int fd) = 0;
};

// Sets the watch, or none; returns the one set before.
CommitWatch* WatchCommits(CommitWatch* watch);
// The watch set, or null.
CommitWatch* CommitWatcher();

}  // namespace quendry
