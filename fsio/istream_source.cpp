/*
 * Reads a std::istream in blocks; only a bad stream throws FileError, and gcount gives the bytes
 * actually filled.
 */
#include "fsio/istream_source.h"

#include "base/file_error.h"

namespace quendry {

std::size_t IstreamSource::Read(char* buffer, std::size_t size) {
  in_.read(buffer, static_cast<std::streamsize>(size));
  if (in_.bad()) throw FileError(FileError::Stage::kRead, "Standard input could not be read");
  return static_cast<std::size_t>(in_.gcount());
}

}  // namespace quendry
