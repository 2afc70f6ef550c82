#pragma once

#include "state/game.h"

namespace korv {

// Rewrites the texts of the panel at the left of the battle screen: hulls, weapon,
// ammunition and points in the campaign, both players and the score in the duel. Sets a
// negative campaign score back to 0. Prints in the current text colour over what is there.
void drawStatusPanel(Game& game);

}  // namespace korv
