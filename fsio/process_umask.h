#pragma once

#include <sys/types.h>

namespace quendry {

// The process's file mode creation mask, read without changing it, so that other threads
// creating files meanwhile are not affected.
mode_t ProcessUmask();

}  // namespace quendry
