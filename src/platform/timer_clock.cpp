#include "platform/timer_clock.h"

#include <algorithm>

namespace korv {

std::optional<double> idleSleepSeconds(double now, double stepAtLastTurn, double longest,
                                       bool clockHeld) {
    const double step = timerStep(now);
    if (step != stepAtLastTurn) return std::nullopt;
    if (clockHeld) return longest;
    // The last step of the day ends at midnight, where the time of day starts again from 0:
    // a new step, as any other.
    const double untilStep = (step + 1) / kTimerStepsPerSecond - now + kPastTheStep;
    return std::clamp(untilStep, 0.0, longest);
}

}  // namespace korv
