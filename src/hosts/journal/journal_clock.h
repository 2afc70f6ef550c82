#pragma once

#include <cstdint>

#include "platform/mouse.h"
#include "platform/timer_clock.h"

namespace korv {

// The game's timer stands still between its steps, so every read within one step looks the
// same to it: a journal needs only the steps.
inline std::int64_t timerTick(double secondsSinceMidnight) {
    return static_cast<std::int64_t>(timerStep(timeOfDay(secondsSinceMidnight)));
}

// A time inside the step, which the services cut back to the step itself.
inline double tickSeconds(std::int64_t tick) {
    return (static_cast<double>(tick) + 0.5) / kTimerStepsPerSecond;
}

// Puts the game's mouse at a recorded state.
inline void applyMouse(Mouse& mouse, int buttons, int x, int y) {
    mouse.reset();
    const MouseState centre = mouse.read();
    mouse.moveBy(x - centre.x, y - centre.y);
    mouse.setButtons(buttons);
}

}  // namespace korv
