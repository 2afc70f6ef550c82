#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

#include "platform/timer_rate.h"

namespace korv {

// The game's clock is the time of day: like a real one its timer starts again from 0 at
// midnight, so every host wraps its clock there and every span measured on it may run
// through midnight.
inline constexpr double kSecondsPerDay = 86400.0;

// A clock that counts on past midnight, as the time of day.
inline double timeOfDay(double seconds) {
    return std::fmod(seconds, kSecondsPerDay);
}

// The time from `earlier` to `later`, two times of day less than a day apart: past midnight
// `later` is the smaller one.
inline double secondsSince(double earlier, double later) {
    const double elapsed = later - earlier;
    return elapsed < 0 ? elapsed + kSecondsPerDay : elapsed;
}

// The timer step a time of day falls in: step n lasts from n / kTimerStepsPerSecond on.
inline double timerStep(double timeOfDay) {
    return std::floor(timeOfDay * kTimerStepsPerSecond);
}

// How many steps the timer moved on by between two reads whose steps differ by `difference`.
// The reads are far less than a day apart, so a step back is midnight, where the timer
// started again from 0: one step.
inline std::int64_t stepsMovedOn(std::int64_t difference) {
    return difference >= 0 ? difference : 1;
}

// A host sleeps in a turn the game only waits in: nothing was drawn or typed, and the game can
// see nothing new before the timer's next step (ScreenServices::timer), so the sleep may last
// until just past it.
inline constexpr double kPastTheStep = 0.0002;
// The longest idle sleep of a host that wakes at once for its input: the timer's next step
// alone bounds it, and this only keeps a held clock's window answering now and then.
inline constexpr double kLongestIdleSleep = 0.060;
// The longest idle sleep of a host with input that cannot wake it (a pad, which is read, not
// waited for; a window on a driver that cannot wait for events): a press shows this soon.
inline constexpr double kLongestBlindSleep = 0.010;

// How long a host may sleep in an idle turn at `now` (a time of day), at most `longest`:
// nothing at all when the timer's step is no longer `stepAtLastTurn`, since the game reads the
// timer only after this turn and has to see the new step now; otherwise until just past the
// next step. A held clock (a window without focus) brings no next step: only `longest` ends
// its sleep, or the host's input.
std::optional<double> idleSleepSeconds(double now, double stepAtLastTurn, double longest,
                                       bool clockHeld = false);

}  // namespace korv
