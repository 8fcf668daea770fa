#include "app/run_handler.h"

#include "base/cancelled.h"

namespace quendry {

void RunHandler(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const Cancelled&) {
    // The window was closed while the work let the event loop run.
  }
}

}  // namespace quendry
