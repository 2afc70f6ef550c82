#pragma once

#include "state/game.h"

namespace korv {

// What one battle frame ended with. Anything but Continue stops the loop at once.
enum class BattleOutcome { Continue, Won, Lost, Escaped };

// Set-up of battle game.pilot.battleNumber (1-5): the enemy's hull, both ships at their start,
// the laser selected, and the battle screen drawn on a cleared screen.
void setUpBattle(Game& game);
// One frame of the mission loop, in its fixed order; runBattle loops over it.
BattleOutcome battleFrame(Game& game);

}  // namespace korv
