/*
 * Checks ApplicationTitleFor. A one-word product stays whole; otherwise the last word is dropped.
 * Words then keep coming off the end while the rest is over 40 characters, but a single word
 * longer than that is kept.
 */
#include "base/application_title.h"

#include <gtest/gtest.h>

namespace quendry {
namespace {

TEST(ApplicationTitleFor, DropsLastWordThenShortensToForty) {
  struct Case {
    const char* product;
    const char* title;
  };
  const Case cases[] = {
      {"Quendry", "Quendry"},
      {"Quendry Text Remover", "Quendry Text"},
      {"Alpha Beta", "Alpha"},
      // 45 characters: the last word goes, and the rest is 40 or fewer.
      {"Quendry Remove Lines From Many Files At Once", "Quendry Remove Lines From Many Files At"},
      {"Quendry Remove Lines From Many Files Within Folders",
       "Quendry Remove Lines From Many Files"},
      {"Averyveryveryveryveryveryveryveryveryverylongname tail",
       "Averyveryveryveryveryveryveryveryveryverylongname"},
  };
  for (const Case& c : cases) EXPECT_EQ(ApplicationTitleFor(c.product), c.title) << c.product;
}

}  // namespace
}  // namespace quendry
