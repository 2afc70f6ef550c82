// Campaign screens not built yet. Each definition leaves this file when its screen is built.

#include <cstdio>

#include "campaign/campaign_screens.h"
#include "platform/fatal_error.h"
#include "shell/screen_loop.h"

namespace korv {
namespace {

// Until the outcome screens exist a finished battle says who won and ends the run.
Screen reportOutcome(const Game& game, const char* winner) {
    std::printf("korvalidy: battle %d is over: %s won.\n", game.pilot.battleNumber, winner);
    std::fflush(stdout);
    return Screen::Exit;
}

}  // namespace

Screen enterHq(Game&) {
    return screenNotBuilt(Screen::Hq);
}
Screen showHq(Game&) {
    return screenNotBuilt(Screen::ShowHq);
}
Screen enterShop(Game&) {
    return screenNotBuilt(Screen::Shop);
}
Screen winBattle(Game& game) {
    return reportOutcome(game, "the player");
}
Screen loseBattle(Game& game) {
    return reportOutcome(game, "the enemy");
}
Screen showGameOver(Game&) {
    return screenNotBuilt(Screen::GameOver);
}
bool loadFromSlot(Game&) {
    screenNotBuilt(Screen::Hq);
    throw QuitRequest();
}

}  // namespace korv
