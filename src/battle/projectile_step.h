#pragma once

#include "state/game.h"

namespace korv {

// A projectile that only a game above the battle has, stepped in its place among the others.
using ProjectileStep = void (*)(Game&);

// Moves every projectile of the battle (or duel) one frame, ends flights and scores hits. The
// duel passes its second ship's shell as `duelStep`; a battle has none.
void stepProjectiles(Game& game, ProjectileStep duelStep = nullptr);

}  // namespace korv
