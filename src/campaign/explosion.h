#pragma once

#include "platform/screen_services.h"
#include "state/game.h"

namespace korv {

// The light-cyan disc of a ship's end: circles of radius step / divisor, each flood-filled
// from the centre, for every step from firstStep to lastStep.
struct Explosion {
    int centreX = 0, centreY = 0;
    int firstStep = 0, lastStep = 0;
    double divisor = 1;
    // A waitFrame after every this many steps, so the disc grows at a fixed pace when frame
    // pacing is on; 0 draws the whole disc without a pause.
    int stepsPerFrame = 0;
};

inline constexpr int kExplosionColour = 11;

// One step of a growing disc: the outline of `radius`, then a fill from the centre up to it.
void growDisc(ScreenServices& s, int centreX, int centreY, double radius);
void explode(Game& game, const Explosion& explosion);

}  // namespace korv
