/*
 * Grows a filled disc by drawing ever larger circles over one another, with optional frame waits
 * between batches of steps.
 */
#include "campaign/explosion.h"

#include "common/frame_pacing.h"

namespace korv {

void growDisc(ScreenServices& s, int centreX, int centreY, double radius) {
    s.circle(centreX, centreY, radius, kExplosionColour);
    s.paint(centreX, centreY, kExplosionColour);
}

void explode(Game& game, const Explosion& e) {
    int steps = 0;  // since the last frame wait
    for (int i = e.firstStep; i <= e.lastStep; ++i) {
        growDisc(game.screen, e.centreX, e.centreY, i / e.divisor);
        // Steps 2 to 390 at 55 a frame give 7 waits; the last 4 steps have none.
        if (e.stepsPerFrame != 0 && ++steps == e.stepsPerFrame) {
            steps = 0;
            waitFrame(game);
        }
    }
}

}  // namespace korv
