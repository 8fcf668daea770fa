#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quendry {

// The folder of the sample files beside the program: program_folder + "/Samples".
std::string SamplesFolderOf(std::string_view program_folder);

// The full paths of the files in the samples folder, in listing order, joined with "|".
// A missing or empty samples folder gives the empty text.
std::string SampleListText(std::string_view program_folder);

// The paths of a sample list text: split at every "|"; the empty text gives none.
std::vector<std::string> SplitSampleList(std::string_view text);

}  // namespace quendry
