/*
 * Finds line boundaries with memchr: LineAt searches forward from a line start, and LineContaining
 * also searches back with memrchr from at to the LF before it. Both drop a CR that sits just
 * before the LF.
 */
#include "engine/line_splitter.h"

#include <cstring>

namespace quendry {

LineSpan LineAt(const char* begin, const char* end) {
  if (begin == end) return {begin, end, end};
  const auto* lf =
      static_cast<const char*>(std::memchr(begin, '\n', static_cast<std::size_t>(end - begin)));
  if (lf == nullptr) return {begin, end, end};
  // lf > begin keeps a line holding only an LF from reading the byte before begin as its CR.
  const char* content_end = (lf > begin && lf[-1] == '\r') ? lf - 1 : lf;
  return {begin, content_end, lf + 1};
}

LineSpan LineContaining(const char* from, const char* at, const char* end) {
  const auto* previous_lf =
      at == from
          ? nullptr
          : static_cast<const char*>(memrchr(from, '\n', static_cast<std::size_t>(at - from)));
  const char* begin = previous_lf == nullptr ? from : previous_lf + 1;
  const auto* lf =
      static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
  if (lf == nullptr) return {begin, end, end};
  const char* content_end = (lf > begin && lf[-1] == '\r') ? lf - 1 : lf;
  return {begin, content_end, lf + 1};
}

}  // namespace quendry
