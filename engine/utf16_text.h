#pragma once

#include "base/yield_hook.h"
#include "engine/file_processor.h"
#include "engine/input_file.h"
#include "engine/result_writer.h"
#include "engine/text_detection.h"

namespace quendry {

// Streams a file of UTF-16 text through an operation, in the byte order of `form`
// (kUtf16LittleEndian or kUtf16BigEndian): lines end at LF or CR LF units, matching folds code
// point by code point (an unpaired surrogate matches only itself), kept lines are written in the
// same byte order each followed by CR LF. A byte-order mark is the file's signature, not
// text: it starts the output whenever any line is kept. A last byte that completes no unit
// stays at the end of the last line as it is. Leaves the commit to the caller; throws as
// FileProcessor::Process does.
FileOutcome ProcessUtf16File(InputFile& input, ResultWriter& writer,
                             const OperationRequest& request, const TextForm& form,
                             YieldHook& yield);

}  // namespace quendry
