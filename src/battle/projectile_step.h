#pragma once

#include "game.h"

namespace korv {

// Moves every projectile of the battle (or duel) one frame, ends flights and scores hits.
void stepProjectiles(Game& game);
// The duel's second ship's fragmentation shell: falls 15 pixels a frame and hits the bottom
// ship within its span, both ends included.
void duelFragStep(Game& game);

}  // namespace korv
