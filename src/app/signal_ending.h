// A run that plays in a temporary directory ends in order on SIGINT, SIGTERM or SIGHUP, so
// that the directory goes with it. The handler only notes the signal; the next turn of the
// game's backend (SignalWatch) then ends the game as a quit does, the run cleans up, and the
// program at last ends by the same signal, as it would have without the handler: a shell or
// a parent sees the status it expects.

#pragma once

#include <chrono>
#include <memory>

#include "platform/backend.h"
#include "platform/layered_backend.h"

namespace korv {

// Catches the three signals from now on (once for the program's life). A signal the program
// was started with ignored (nohup's SIGHUP) stays ignored; a handler already there (a
// window's, which turns SIGINT and SIGTERM into the window's quit) is still called. A second
// signal of the same kind ends the program at once, should the orderly end hang.
void catchEndingSignals();

// The signal caught, 0 while none was.
int caughtEndingSignal();

// Once everything is cleaned up: ends the program by the signal caught, with the signal's
// usual action; returns `status` when none was caught (or the signal did not end it, as
// 128 + its number).
int endAsSignalled(int status);

// A layer that passes every call on and ends the game (a QuitRequest) at its first turn or
// sleep after a signal was caught. It goes on top of the stack, which the game's polls reach,
// and over the display, which a replay's waits reach.
class SignalWatch final : public LayeredBackend {
  public:
    explicit SignalWatch(Backend& below) : LayeredBackend(below) {}
    // Over a display that it owns from now on.
    explicit SignalWatch(std::unique_ptr<Backend> below)
        : LayeredBackend(*below), owned_(std::move(below)) {}
    void turn(HostView& view, bool idle) override;
    void sleepFor(std::chrono::nanoseconds duration) override;

  private:
    std::unique_ptr<Backend> owned_;
};

}  // namespace korv
