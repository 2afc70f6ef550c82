#pragma once

namespace korv {

// The game's timer steps 18.2 times a second and stands still between steps: the clock the
// game reads, the frame pacing with slowdown on, the hosts' idle sleeps and the journal's
// time stamps all count in these steps.
inline constexpr double kTimerStepsPerSecond = 18.2;

}  // namespace korv
