#include "hosts/net/peer/frame_beat.h"

#include <algorithm>
#include <cmath>

#include "platform/timer_clock.h"
#include "platform/timer_rate.h"

namespace korv {
namespace {

const auto kStepsPerDay = static_cast<std::int64_t>(timerStep(kSecondsPerDay));

FrameBeat::Clock::duration steps(std::int64_t n) {
    return std::chrono::duration_cast<FrameBeat::Clock::duration>(
        std::chrono::duration<double>(static_cast<double>(n) / kTimerStepsPerSecond));
}

}  // namespace

FrameBeat::Clock::time_point FrameBeat::confirmed(Clock::time_point arrived, std::int64_t step) {
    // The host's timer starts again from 0 at midnight.
    if (start_ && step < lastStep_ - kStepsPerDay / 2) ++days_;
    lastStep_ = step;
    const std::int64_t counted = step + days_ * kStepsPerDay;
    const Clock::time_point start = arrived - steps(counted);
    start_ = start_ ? std::min(*start_, start) : start;
    return *start_ + steps(counted);
}

}  // namespace korv
