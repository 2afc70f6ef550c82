#pragma once

#include "campaign/explosion.h"
#include "state/game.h"

namespace korv {

// The enemy's end in battles 1-4: centred on the ship, growing at the battle's own pace.
Explosion enemyExplosion(const Game& game);
// The player's end: centred on the ship, drawn at once.
Explosion playerExplosion(const Game& game);

}  // namespace korv
