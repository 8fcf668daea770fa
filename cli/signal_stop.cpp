/*
 * A thread waits on the signal pipe, records the first signal and requests stop; a zero from Next
 * ends it.
 */
#include "cli/signal_stop.h"

namespace quendry {

SignalStop::SignalStop()
    : watcher_([this] {
        const int number = pipe_.Next();
        if (number == 0) return;
        signal_.store(number);
        source_.request_stop();
      }) {}

SignalStop::~SignalStop() { pipe_.Wake(); }

}  // namespace quendry
