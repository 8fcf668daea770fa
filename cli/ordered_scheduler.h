#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace quendry {

// Runs list entries on a fixed number of worker threads while keeping a one-by-one run's
// order where it matters.
//
// dependencies[i] lists earlier entries (lower indices) that must have finished before entry i
// starts. work(worker, i) runs entry i on the worker numbered 0 to workers - 1, at most one entry
// per worker at a time; among the entries free to start, the earliest starts first. It must
// not throw. The calling thread is worker 0, so one worker starts no thread. finished(i) is
// called on the calling thread for every entry in list order, once that entry and all before
// it are done, between the entries that thread runs itself.
void RunOrdered(const std::vector<std::vector<std::size_t>>& dependencies, std::size_t workers,
                const std::function<void(std::size_t worker, std::size_t entry)>& work,
                const std::function<void(std::size_t entry)>& finished);

}  // namespace quendry
