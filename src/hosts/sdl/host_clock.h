#pragma once

#include <chrono>
#include <functional>

namespace korv {

// Real seconds since local midnight: the time of day read once at the start, carried on by the
// monotonic clock so that a clock adjustment during the run never makes the game's timer jump.
// It can be held: it then stands still, and once let go goes on from where it stood, so the
// game finds no time gone by while it was held.
class HostClock {
  public:
    using Now = std::function<std::chrono::steady_clock::time_point()>;

    HostClock();
    // Starts at `startOfDay` seconds since midnight, measuring time with `now`.
    HostClock(double startOfDay, Now now);

    double secondsSinceMidnight() const;
    void hold();
    void letGo();
    bool held() const { return held_; }

  private:
    double secondsAt(std::chrono::steady_clock::time_point t) const;

    Now now_;
    std::chrono::steady_clock::time_point start_;
    double startOfDay_ = 0;                             // seconds since midnight at start_
    std::chrono::steady_clock::duration heldBefore_{};  // time spent held, before heldSince_
    std::chrono::steady_clock::time_point heldSince_{};
    bool held_ = false;
};

}  // namespace korv
