/*
 * Paces frames by polling the timer until its reading changes.
 */
#include "common/frame_pacing.h"

namespace korv {

void waitFrame(Game& game) {
    if (game.settings.slowdown == 0) return;
    float now = game.screen.timer();
    while (now == game.settings.lastTick) now = game.screen.timer();
    // The next call waits until the timer leaves this reading.
    game.settings.lastTick = now;
}

}  // namespace korv
