// Stub: the battle outcome is being built.
#include <cstdio>

#include "campaign/campaign_screens.h"

namespace korv {

Screen winBattle(Game& game) {
    std::printf("korvalidy: battle %d is over: the player won.\n", game.pilot.battleNumber);
    return Screen::Exit;
}
Screen loseBattle(Game& game) {
    std::printf("korvalidy: battle %d is over: the enemy won.\n", game.pilot.battleNumber);
    return Screen::Exit;
}
Screen showGameOver(Game&) {
    return Screen::Exit;
}

}  // namespace korv
