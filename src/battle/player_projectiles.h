#pragma once

#include "state/game.h"

namespace korv {

// The player's sub-steps of the projectile step. Each does nothing while its weapon is idle.
// The end parts run before the flight parts (stepProjectiles), so a projectile whose counter
// reaches 1 in its last move ends in the following frame.
void laserStepEnd(Game& game);
void laserStepFlight(Game& game);
void fragStepEnd(Game& game);
void fragStepFlight(Game& game);
void rocketStepEnd(Game& game);
void rocketStepFlight(Game& game);
void pelletsStep(Game& game);
void rocketBlastStep(Game& game);

}  // namespace korv
