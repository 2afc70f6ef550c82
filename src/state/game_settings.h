#pragma once

#include <cstdint>

namespace korv {

// What setup.ini holds, with the frame pacing's memory of the last timer step.
struct GameSettings {
    std::int32_t starCount = 750;  // the star fields draw starCount + 1 points
    std::int16_t slowdown = 1;     // 1: one timer step per frame at least
    float lastTick = 0;            // the timer value seen by the last wait of waitFrame
};

}  // namespace korv
