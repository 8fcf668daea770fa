#pragma once

#include <cstddef>
#include <functional>
#include <stop_token>
#include <string>

#include "fsio/run_journal.h"
#include "fsio/unique_fd.h"

namespace quendry {

struct UndoCounts {
  std::size_t restored = 0;   // the old file is back
  std::size_t as_it_was = 0;  // the old file was there already (a run stopped before it)
  std::size_t left = 0;       // changed since the run, left as it is
  std::size_t failed = 0;
  bool stopped = false;  // asked to stop: the files not reached are as the run left them
};

// A run's folder opened for undo: held against its removal (a run still in progress holds
// it, and is refused). Throws FileError (read stage) saying why it cannot be had.
UniqueFd OpenRunForUndo(int runs_folder, const std::string& id);

// Puts back each file the run replaced, the last replaced first: the kept file itself
// (bytes, mode, owner, attributes, times) where it was kept by a link, else a copy of it
// with the mode, owner, group and time of modification of its record, each by a rename over
// the file. A file that is no longer the run's result (its device, inode, size or time of
// modification differ) is left as it is unless `force`. The file each puts back replaces
// is kept in `journal` (none: not kept), so that the undo can itself be taken back.
// `note` hears of each file left or failed: its path and why. Once `stop` is requested no
// further file is put back.
UndoCounts UndoRun(int run_folder, bool force, RunJournal* journal,
                   const std::function<void(const std::string& path, const std::string& why)>& note,
                   std::stop_token stop = {});

}  // namespace quendry
