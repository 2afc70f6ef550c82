#include "battle/practice.h"

#include "battle/battle.h"

namespace korv {

void preparePracticeBattle(Game& game, int battle) {
    PilotRecord& p = game.pilot;
    // The ship a new campaign starts with...
    p.money = 2000;
    p.speed = 4;
    p.maxArmour = 250;
    p.armour = 250;
    p.freeSpace = 90;
    p.points = 0;
    // ...with everything mounted, so every weapon can be tried in any battle.
    p.hasSecondLaser = 1;
    p.hasFragCannon = 1;
    p.fragShells = 30;
    p.hasRocketLauncher = 1;
    p.rockets = 30;
    p.hasDisintegrator = 1;
    p.charges = 60;
    p.spreadMode = 2;
    p.battleNumber = static_cast<std::int16_t>(battle);
    game.loadedFromSlot = 0;
    game.practiceRunning = true;
    resetBattle(game);  // nothing in flight; keeps the armament, battleNumber being N
}

}  // namespace korv
