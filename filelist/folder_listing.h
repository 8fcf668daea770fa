#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quendry {

// The names of the files in one folder that match a wildcard pattern (see
// MatchesWildcard), in the order the system enumerates them, unsorted. Regular files
// only, hidden ones included; a symbolic link to a file counts as a file, a folder never
// does. A name is kept only when IsExistingFile(folder + "/" + name) holds. folder may end
// with "/" or not. A folder that does not exist (or is a file) gives no names; any other
// failure to enumerate throws std::system_error.
std::vector<std::string> ListFolderFiles(std::string folder, std::string_view pattern);

}  // namespace quendry
