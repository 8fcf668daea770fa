/*
 * Builds a path's attribute word from lstat, and from stat when the path is a link; the throwing
 * form wraps the one that reports through an error code.
 */
#include "filelist/attribute_word.h"

#include <sys/stat.h>

#include <cerrno>

namespace quendry {

std::uint32_t AttributeWord(const std::string& path) {
  std::error_code error;
  const std::uint32_t word = AttributeWord(path, error);
  if (error) throw std::system_error(error);
  return word;
}

std::uint32_t AttributeWord(const std::string& path, std::error_code& error) {
  error.clear();
  // Trailing slashes go but a lone "/" stays, so "a/link//" becomes "a/link" and lstat sees the
  // link rather than its target.
  std::string plain = path;
  while (plain.size() > 1 && plain.back() == '/') plain.pop_back();

  struct stat link {};
  if (lstat(plain.c_str(), &link) != 0) {
    error.assign(errno, std::generic_category());
    return 0;
  }
  std::uint32_t word = 0;
  struct stat target = link;
  if (S_ISLNK(link.st_mode)) {
    word |= kAttributeAlias;
    // A dangling link keeps its own lstat result, so the link's own mode is tested.
    if (stat(plain.c_str(), &target) != 0) target = link;
  }
  if (S_ISDIR(target.st_mode)) word |= kAttributeDirectory;
  if (S_ISREG(target.st_mode)) word |= kAttributeArchive;
  if ((target.st_mode & S_IWUSR) == 0) word |= kAttributeReadOnly;
  const std::size_t slash = plain.rfind('/');
  const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  // For "/" the name starts at 1, the string's size, so it is never hidden.
  if (name_start < plain.size() && plain[name_start] == '.') word |= kAttributeHidden;
  return word;
}

}  // namespace quendry
