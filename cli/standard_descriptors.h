#pragma once

namespace quendry {

// Puts /dev/null on whichever of descriptors 0, 1 and 2 the program was started without,
// so that nothing it opens later (a pipe, a file) takes their place and is read or written
// as standard input, output or error. Opened the other way round from their use (standard
// input for writing only), so reading or writing them still fails as on a closed one.
void ReserveStandardDescriptors();

}  // namespace quendry
