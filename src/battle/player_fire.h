#pragma once

#include "state/game.h"

namespace korv {

// Launches of the player's four weapons; readControls calls each only when it may fire.
void fireLaser(Game& game);
void fireFrag(Game& game);
void fireRocket(Game& game);
void firePellets(Game& game);

}  // namespace korv
