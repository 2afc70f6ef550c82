#pragma once

#include <chrono>

namespace korv {

// Real seconds since local midnight: the time of day read once at the start, carried on by the
// monotonic clock so that a clock adjustment during the run never makes the game's timer jump.
class HostClock {
  public:
    HostClock();
    double secondsSinceMidnight() const;

  private:
    std::chrono::steady_clock::time_point start_;
    double startOfDay_ = 0;  // seconds since midnight at start_
};

}  // namespace korv
