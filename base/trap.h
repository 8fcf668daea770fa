#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "base/cancelled.h"

namespace quendry {

// Shows one failure of a trapped procedure: its location text, step number and failure text.
using ErrorReporter =
    std::function<void(std::string_view location, int step, std::string_view failure_text)>;

// Runs the numbered steps of one trapped procedure. A step that throws is reported and
// the procedure goes on with its next step; it is never left early because of a failure.
// Cancelled is no failure: it passes through, so closing the window ends the procedure.
class Trap {
 public:
  Trap(std::string_view location, ErrorReporter reporter)
      : location_(location), reporter_(std::move(reporter)) {}

  std::string_view location() const { return location_; }

  // Runs a step; returns false when it failed (and was reported).
  template <class Step>
  bool Run(int number, Step&& step) {
    try {
      std::forward<Step>(step)();
      return true;
    } catch (const Cancelled&) {
      throw;
    } catch (...) {
      Report(number, std::current_exception());
      return false;
    }
  }

  // Tests a condition; a test that fails is reported and counts as passed.
  template <class Condition>
  bool Test(int number, Condition&& condition) {
    try {
      return static_cast<bool>(std::forward<Condition>(condition)());
    } catch (const Cancelled&) {
      throw;
    } catch (...) {
      Report(number, std::current_exception());
      return true;
    }
  }

 private:
  void Report(int number, std::exception_ptr failure);

  std::string location_;
  ErrorReporter reporter_;
};

}  // namespace quendry
