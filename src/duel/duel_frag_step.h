#pragma once

#include "state/game.h"

namespace korv {

// The duel's second ship's fragmentation shell: falls 15 pixels a frame and hits the bottom
// ship within its span, both ends included. Steps in the shared projectile step
// (stepProjectiles) after the player's shells.
void duelFragStep(Game& game);

}  // namespace korv
