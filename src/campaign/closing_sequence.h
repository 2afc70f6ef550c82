#pragma once

#include "state/game.h"

namespace korv {

// The flagship's reactor goes up: a disc grows from the top right corner over the star field
// and swallows the enemy ship; then the player's engine catches and the ship flies off to the
// left edge. Ends with the ship gone at playerX 10 and the disc on the screen.
void playClosingSequence(Game& game);

// The disc's centre, its growth per step (radius step / 20, the step rising by 2) and the step
// at which the engine catches: radius 480, still short of the player's ship.
inline constexpr int kClosingDiscX = 633, kClosingDiscY = 1;
inline constexpr double kClosingDiscDivisor = 20;
inline constexpr int kClosingDiscEnd = 9600;
// Disc steps drawn between two frame waits.
inline constexpr int kClosingDiscStepsPerFrame = 10;

}  // namespace korv
