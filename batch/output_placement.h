#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "filelist/input_list.h"
#include "fsio/file_place.h"
#include "fsio/unique_fd.h"

namespace quendry {

// Where the result of each listed file goes.
class OutputPlacement {
 public:
  enum class Kind {
    kOutputFolder,  // under its file name in the output folder
    kTree,          // at its path below the folder argument, in the output folder
    kInPlace,       // in place of the file itself
  };

  // output_folder: unused in place; else opened here, once for the whole run. Throws
  // FileError (write stage) when it cannot be opened.
  OutputPlacement(Kind kind, std::string output_folder);

  // Each result replaces its own input.
  bool in_place() const { return kind_ == Kind::kInPlace; }

  // The path of the result, as messages name it.
  std::string PathFor(const ListedFile& file) const;

  // Makes the folders the result needs and gives the place to write it to: in place the
  // input's own place (found when the input was opened), else a name in the output folder
  // opened at the start. Throws FileError (write stage). Safe to call from several threads
  // at once.
  FilePlace Prepare(const ListedFile& file, FilePlace input);

  // Removes the folders Prepare made that are still empty: those of files that kept no
  // line, or failed. Call once no Prepare runs any more.
  void RemoveEmptyMadeFolders();

 private:
  bool InTree(const ListedFile& file) const { return kind_ == Kind::kTree && file.in_tree(); }
  void NoteMadeFolders(const std::vector<std::string>& made);

  Kind kind_;
  std::string output_folder_;
  UniqueFd output_root_;  // the output folder, unless in place
  std::mutex made_mutex_;
  std::vector<std::string> made_folders_;  // below the output folder
};

}  // namespace quendry
