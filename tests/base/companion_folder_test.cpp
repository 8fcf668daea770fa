/*
 * Checks which folder CompanionFolder picks for an executable in prefix/bin. It returns bin when
 * bin holds any companion file, otherwise prefix/share/quendry when that folder holds one, and
 * otherwise bin. A file such as readme.txt does not count as a companion file.
 */
#include "base/companion_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace quendry {
namespace {

// An installed layout: <prefix>/bin for the executable, <prefix>/share/quendry beside it.
TEST(CompanionFolder, PrefersTheExecutablesFolderThenTheInstalledShareFolder) {
  struct Case {
    const char* name;
    std::vector<std::string> files;  // made under the prefix
    const char* expected;            // relative to the prefix
  };
  const Case cases[] = {
      {"build tree with skin", {"bin/x/o.cjs"}, "bin"},
      {"build tree with samples only", {"bin/Samples/a.xml"}, "bin"},
      {"installed", {"share/quendry/HAND-M.CUR", "share/quendry/Samples/a.xml"}, "share/quendry"},
      {"installed with drag pointer only", {"share/quendry/drag.ico"}, "share/quendry"},
      {"both: the executable's folder wins", {"bin/drag.ico", "share/quendry/drag.ico"}, "bin"},
      {"share folder without companion files", {"share/quendry/readme.txt"}, "bin"},
      {"no companion files anywhere", {}, "bin"},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh prefix, so files made for one case cannot sway the next.
    const TempFolder prefix;
    prefix.MakeFolder("bin");
    for (const std::string& file : c.files) prefix.Write(file, "x");
    EXPECT_EQ(CompanionFolder(prefix.Path("bin")), prefix.Path(c.expected)) << c.name;
  }
}

}  // namespace
}  // namespace quendry
