#pragma once

#include <string>
#include <vector>

#include "batch/file_result.h"
#include "filelist/input_list.h"

namespace quendry {

// An entry whose result may await its place.
struct CommitItem {
  const ListedFile& input;
  const std::string& output;  // as messages name it
  FileResult& result;
};

// Takes a pending result as far as it goes without a sync: its target is looked at and put
// to its guard (see AtomicFileWriter::Prepare), and a result that makes a new file is then
// in place. Returns whether the result still awaits its sync and rename, as one that
// replaces a file does. A failure becomes the entry's failure, with nothing written.
bool PrepareCommit(const CommitItem& item);

// Puts the prepared pending results of the items in place in the order given: the bytes of
// all are made durable together, then each is renamed over its target and its guard told.
// No rename comes before the sync that covers its file. A result that fails becomes its
// entry's failure, with nothing written; the others go on. Items without a pending result
// are passed over.
void CommitTogether(const std::vector<CommitItem>& items);

}  // namespace quendry
