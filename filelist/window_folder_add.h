#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/trap.h"
#include "base/yield_hook.h"

namespace quendry {

// The window's folder add: adds every file of the folder tree rooted at root (a folder path, "/"
// for the file system root) whose name matches pattern: the tree is walked breadth first with
// GetSubDirectories2016 (yield and walk_reporter go to it), each folder listed with
// ListFolderFiles, and each path handed to add after CleanPath, in walk and listing order.
// Skipped: names starting with "~", paths that IsExistingFile rejects, and files whose
// attribute word is exactly hidden + archive (a writable dot-file).
// A folder that cannot be listed throws; the paths added before it stay added.
void ListFolderTree(const std::string& root, std::string_view pattern, YieldHook& yield,
                    const ErrorReporter& walk_reporter,
                    const std::function<void(std::string)>& add);

// The same, collecting the paths.
std::vector<std::string> ListFolderTree(const std::string& root, std::string_view pattern,
                                        YieldHook& yield, const ErrorReporter& walk_reporter);

}  // namespace quendry
