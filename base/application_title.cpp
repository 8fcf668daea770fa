/*
 * Builds the dialog title from a product name by dropping its last word, then dropping further
 * words while the title is still longer than kMaxTitleLength: "Quendry Batch Tool" becomes
 * "Quendry Batch" (13 characters), while a name with no blank stays whole.
 */
#include "base/application_title.h"

#include <cstddef>

namespace quendry {

namespace {
constexpr std::size_t kMaxTitleLength = 40;
}  // namespace

std::string ApplicationTitleFor(std::string_view product_name) {
  std::string_view title = product_name;
  std::size_t blank = title.rfind(' ');
  if (blank == std::string_view::npos) return std::string(title);
  do {
    title = title.substr(0, blank);
    blank = title.rfind(' ');
  } while (title.size() > kMaxTitleLength && blank != std::string_view::npos);
  return std::string(title);
}

}  // namespace quendry
