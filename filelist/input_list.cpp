/*
 * Builds the list of input files from the command-line paths. A path that is no folder goes in as
 * given; a folder is walked by WalkTree with a ListingVisitor that records what the walk meets.
 * The visitor turns the walk's folder numbers into the listing's own, adds each file under the
 * folder entered last, and collects skips and failures.
 */
#include "filelist/input_list.h"

#include <cstring>

#include "filelist/path_probes.h"
#include "filelist/path_text.h"
#include "filelist/tree_walk.h"
#include "text/message_name.h"

namespace quendry {
namespace {

// Takes what the walk of one folder argument meets into the list.
class ListingVisitor final : public TreeVisitor {
 public:
  ListingVisitor(InputList& list, const std::string& root_prefix, RunInputs* inputs)
      : list_(list), inputs_(inputs), root_(list.files.AddRoot(root_prefix)), current_(root_) {}

  void Entered(std::size_t parent, std::string_view name) override {
    // Files found after this belong to this folder, since the walk reports a folder's entries
    // right after entering it.
    current_ = list_.files.AddFolder(Number(parent), name);
  }

  void Found(std::string_view name, dev_t device, ino_t inode) override {
    list_.files.AddFile(current_, name);
    if (inputs_ != nullptr) inputs_->Add(RunInputs::FileId(device, inode));
  }

  void Skipped(const std::string& path, SkipReason reason) override {
    list_.skipped.push_back({path, reason});
  }

  void Failed(const std::string& path, int error_number) override {
    list_.failures.push_back(MessageName(path) + ": " + std::strerror(error_number));
  }

 private:
  // The walk numbers its folders from 0, the list goes on from its own root's number.
  InputListing::FolderNumber Number(std::size_t walk_number) const {
    // With the root at listing number 3, walk folder 0 (the root) is 3 and walk folder 2 is 5.
    return static_cast<InputListing::FolderNumber>(root_ + walk_number);
  }

  InputList& list_;
  RunInputs* const inputs_;
  const InputListing::FolderNumber root_;
  InputListing::FolderNumber current_;
};

}  // namespace

InputList ListInputFiles(const std::vector<std::string>& paths, const WalkRules& rules,
                         YieldHook& yield, RunInputs* inputs) {
  InputList list;
  for (const std::string& path : paths) {
    // FolderExists follows links, so a link to a folder is walked like the folder.
    if (!FolderExists(path)) {
      list.files.AddGiven(path);
      if (inputs != nullptr) inputs->Add(path);
      continue;
    }
    // The walk's paths start with this.
    ListingVisitor visitor(list, CleanPath(path + "/"), inputs);
    WalkTree(CleanPath(path), rules, yield, visitor);
  }
  return list;
}

}  // namespace quendry
