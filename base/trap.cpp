/*
 * Turns a failed step's exception into text and hands it to the reporter.
 */
#include "base/trap.h"

#include <stdexcept>

namespace quendry {

void Trap::Report(int number, std::exception_ptr failure) {
  std::string text;
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    text = e.what();
  } catch (...) {
    text = "Unknown failure";
  }
  // With no reporter set, the failure goes unshown.
  if (reporter_) reporter_(location_, number, text);
}

}  // namespace quendry
