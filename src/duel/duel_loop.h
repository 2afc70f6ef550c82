#pragma once

#include "state/game.h"

namespace korv {

// What one duel frame ended with. Anything but Continue stops the loop at once.
enum class DuelOutcome { Continue, Result, Escaped };

// Both ships to their start with full hulls and the laser, every weapon loaded, the mouse
// driver reset, and the duel screen drawn on a cleared screen.
void setUpDuelFight(Game& game);
// One frame of the duel, in its fixed order; a destroyed ship is counted here, at the top of
// the frame after the hit.
DuelOutcome duelFrame(Game& game);

}  // namespace korv
