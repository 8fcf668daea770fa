#pragma once

#include <cstddef>

#include "engine/atomic_file_writer.h"
#include "engine/file_processor.h"
#include "engine/input_file.h"
#include "engine/yield_hook.h"

namespace quendry {

// Whether the first bytes of a file are a UTF-16 byte-order mark (FF FE or FE FF).
bool StartsWithUtf16Mark(const char* bytes, std::size_t size);

// Streams a file that starts with a UTF-16 mark through an operation, as UTF-16 text of
// the mark's byte order: lines end at LF or CR LF units, matching folds code point by
// code point (an unpaired surrogate matches only itself), kept lines are written in the
// same byte order each followed by CR LF. The mark is the file's signature, not text:
// it starts the output whenever any line is kept. A last byte that completes no unit
// stays at the end of the last line as it is. Leaves the commit to the caller; throws as
// FileProcessor::Process does.
FileOutcome ProcessUtf16File(InputFile& input, AtomicFileWriter& writer,
                             const OperationRequest& request, YieldHook& yield);

}  // namespace quendry
